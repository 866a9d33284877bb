// Form controls in the text: their line space, placement and hiding.
#include "fixed_metrics_host.h"
#include "htmlview/widget/qt_canvas.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace morvel::htmlview::testing {
namespace {

// A fake form control that only records what layout and drawing do to it. It counts SizeControl
// calls, remembers whether it is visible and where it was last shown, and keeps the panel colour
// it was given, so each test can inspect these after LayOut and Draw.
class TFakeControl : public TFormControlObj {
public:
    TFakeControl(TFormControlKind kind, int width, int height) : kind_(kind), width_(width), height_(height)
    {
        // Only check boxes and radio buttons sit on the baseline. Every other kind keeps
        // OnBaseline false, which in the first test puts its bottom on the line's bottom instead.
        OnBaseline = kind == fcCheckBox || kind == fcRadio;
    }
    TFormControlKind Kind() const override { return kind_; }
    void ResetToValue() override {}
    bool GetSubmission(int, std::string&) override { return false; }
    void SizeControl() override { ++Sized; }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void ShowAt(int x, int y) override
    {
        Visible = true;
        Place = QPoint(x, y);
    }
    void Hide() override { Visible = false; }
    // Only x changes, to -4000, and y and Visible are kept. A test can therefore tell this apart
    // from Hide by seeing Visible still true with Place.x() at -4000.
    void MoveOffScreen() override { Place = QPoint(-4000, Place.y()); }
    bool HasFocus() const override { return Focused; }
    void SetPanelColor(TColor color) override { PanelColor = color; }

    // Public so the tests can read what the document did and set Visible and Focused themselves.
    int Sized = 0;
    bool Visible = true;
    bool Focused = false;
    QPoint Place;
    TColor PanelColor = 0;

private:
    TFormControlKind kind_;
    int width_;
    int height_;
};

// One test document plus the controls placed in it. The document's FormControlList gets raw
// pointers, while Controls keeps the objects alive.
struct TControlPage {
    TTestDocument Test;
    std::vector<std::unique_ptr<TFakeControl>> Controls; // the form's part: owning them
    TSection* Text = nullptr;

    // Builds a control, registers it with the document and returns it, so the caller can add it to
    // a section and then inspect it.
    TFakeControl* Make(TFormControlKind kind, int width, int height)
    {
        Controls.push_back(std::make_unique<TFakeControl>(kind, width, height));
        Test.Document.FormControlList.push_back(Controls.back().get());
        return Controls.back().get();
    }
    // Paints the laid-out page onto a 400 by 100 canvas. The last argument, 10, shows up as the x
    // shift in the expected positions, such as 10 + 18.
    void Draw()
    {
        QImage canvas(400, 100, QImage::Format_RGB32);
        QPainter painter(&canvas);
        TQtCanvas qtCanvas(painter);
        Test.Document.Draw(qtCanvas, canvas.rect(), 400, 10);
    }
};

// Trace with line height 15 and descent 3: a 13-high check box on the baseline rises 13 + 3 - 15 =
// 1 above the line, so its top is 0. A 20-high edit rises 5 with its top at 0. A 10-high button
// fits inside the line, and its bottom at 15 puts its top at 5.
TEST(FormControls, SitOnTheBaselineOrTheLineBottom)
{
    struct TCase {
        TFormControlKind Kind;
        int Width, Height;
        int SpaceBefore;
        int Top; // of the placed widget
    };
    // Line height 15, descent 3.
    const TCase cases[] = {
        {fcCheckBox, 13, 13, 1, 0}, // bottom on the baseline (13 + 3 - 15)
        {fcEdit, 120, 20, 5, 0},    // bottom on the line's bottom (20 - 15)
        {fcButton, 50, 10, 0, 5},
    };
    for (const TCase& c : cases) {
        // Each case gets a fresh page, so the Drawn count and the first line belong to that case
        // alone.
        TControlPage page;
        auto section = page.Test.Section();
        section->AppendRun(MakeToken("ab "), false);
        TFakeControl* control = page.Make(c.Kind, c.Width, c.Height);
        // Char position 3 puts the control right after "ab ". Its place in Buff is held by a
        // single marker character.
        section->AddFormControl(control, TAttributeList(), false, 3, nullptr);
        section->AppendRun(MakeToken(" cd"), false);
        TSection* text = section.get();
        page.Test.Document.AddSection(std::move(section));
        page.Test.LayOut(400);
        EXPECT_EQ(control->Sized, 1);
        EXPECT_EQ(text->Buff, "ab \2 cd");
        EXPECT_EQ(control->CharPos, 3);
        EXPECT_EQ(text->Lines[0].SpaceBefore, c.SpaceBefore) << c.Kind;
        page.Draw();
        EXPECT_TRUE(control->Shown);
        // x is 10 plus three characters of 6 pixels; y is the top worked out for each kind above.
        EXPECT_EQ(control->Place, QPoint(10 + 18, c.Top)) << c.Kind;
        // The text is drawn as two pieces around the control, and the second one starts after the
        // control's width.
        ASSERT_EQ(page.Test.Host.Drawn.size(), 2u);
        EXPECT_EQ(page.Test.Host.Drawn[1].X, 10 + 18 + c.Width) << "text goes on after the control";
    }
}

// Thirty 15-pixel lines put the control at y 450, far below the 100-pixel canvas, so layout hides
// it. The test then makes it visible and focused again and draws. A focused control that is not
// drawn is moved off screen but kept visible, and ControlsMoved stays false.
TEST(FormControls, ControlsNotDrawnAreHiddenOrKeptForTheFocus)
{
    TControlPage page;
    for (int i = 0; i < 30; ++i) {
        auto section = page.Test.Section();
        section->AppendRun(MakeToken("line"), false);
        page.Test.Document.AddSection(std::move(section));
    }
    auto section = page.Test.Section();
    TFakeControl* far = page.Make(fcEdit, 100, 20);
    section->AddFormControl(far, TAttributeList(), false, 0, nullptr);
    page.Test.Document.AddSection(std::move(section));
    page.Test.LayOut(400);
    EXPECT_FALSE(far->Visible) << "laid out below the band, so hidden";
    far->Visible = true;
    far->Focused = true;
    page.Test.Document.SetYOffset(1);
    page.Draw();
    EXPECT_TRUE(far->Visible);
    EXPECT_EQ(far->Place.x(), -4000) << "a focused control stays visible, out of sight";
    EXPECT_FALSE(page.Test.Document.ControlsMoved);
}

// A hidden input adds nothing to Buff. An image input becomes a section image that points back at
// its control, instead of an entry in FormControls. A click 7 by 3 into the picture reports the
// image input as the control and stores those offsets on it.
TEST(FormControls, HiddenAndImageInputs)
{
    TControlPage page;
    TMemoryStream picture(MakeBmp(20, 10));
    page.Test.Host.Images["go.bmp"] = &picture;
    auto section = page.Test.Section();
    TFakeControl* hidden = page.Make(fcHidden, 0, 0);
    section->AddFormControl(hidden, TAttributeList(), false, 0, nullptr);
    TFakeControl* imageInput = page.Make(fcImage, 0, 0);
    section->AddFormControl(imageInput, MakeAttributes({{SrcSy, "go.bmp"}}), false, 1, nullptr);
    TSection* text = section.get();
    page.Test.Document.AddSection(std::move(section));
    EXPECT_EQ(text->Buff, "\4");
    ASSERT_EQ(text->SectionImages.Count(), 1);
    EXPECT_EQ(text->SectionImages[0]->MyFormControl, imageInput);
    EXPECT_TRUE(text->FormControls.empty());
    page.Test.LayOut(400);
    page.Draw();
    TFormControlObj* control = nullptr;
    TUrlTarget link;
    const TImageObj& image = *text->SectionImages[0];
    ASSERT_TRUE(page.Test.Document.LinkAtPoint(image.DrawX + 7, image.DrawY + 3, control, link));
    EXPECT_EQ(control, imageInput);
    EXPECT_EQ(imageInput->HitX, 7);
    EXPECT_EQ(imageInput->HitY, 3);
}

// The document is passed as the control's last argument. With BkGnd set, drawing gives the radio
// the document's BkColor as its panel colour.
TEST(FormControls, RadioPanelTakesTheCellBackground)
{
    TControlPage page;
    page.Test.Document.BkGnd = true;
    page.Test.Document.BkColor = 0x123456;
    auto section = page.Test.Section();
    TFakeControl* radio = page.Make(fcRadio, 13, 14);
    section->AddFormControl(radio, TAttributeList(), false, 0, &page.Test.Document);
    page.Test.Document.AddSection(std::move(section));
    page.Test.LayOut(400);
    page.Draw();
    EXPECT_EQ(radio->PanelColor, 0x123456u);
}

} // namespace
} // namespace morvel::htmlview::testing
