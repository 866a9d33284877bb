// Forms and their controls: kinds, sizes with fixed metrics (8 pixels a
// character, 16 a line), radio groups, resets and submissions.
#include "htmlview/forms/form.h"

#include "htmlview/forms/form_controls.h"
#include "test_table_host.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QWidget>
#include <gtest/gtest.h>
#include <thread>

using namespace morvel::htmlview;
using namespace morvel::htmlview::table_test;

namespace {

using Strings = std::vector<std::string>;

// Holds a document on the fixed-metrics host and the form its controls join. Form starts null, and
// the first CreateFormControl call sets it to the form that is made for controls outside any FORM.
struct TFormPage {
    TFixedHost Host;
    TSectionList Document{Host};
    ThtmlForm* Form = nullptr;

    TFormControlObj* Input(const TAttributeList& attributes)
    {
        return CreateFormControl(&Document, Form, feInput, attributes);
    }
    TFormControlObj* Select(const TAttributeList& attributes, std::initializer_list<TOptionObj> options = {})
    {
        // The reference dynamic_cast throws std::bad_cast instead of returning null when the
        // control is not a TListBoxFormControlObj, so options can only be given to controls of
        // that type.
        TFormControlObj* control = CreateFormControl(&Document, Form, feSelect, attributes);
        for (const TOptionObj& option : options)
            dynamic_cast<TListBoxFormControlObj&>(*control).AddOption(option.Text, option.Value, option.Selected);
        return control;
    }
    TTextAreaFormControlObj* TextArea(const TAttributeList& attributes, std::initializer_list<std::string> lines = {})
    {
        // The pointer cast yields null for any other type; AddStr then appends one initial line
        // for each string given.
        auto* control =
            dynamic_cast<TTextAreaFormControlObj*>(CreateFormControl(&Document, Form, feTextArea, attributes));
        for (const std::string& line : lines)
            control->AddStr(line);
        return control;
    }
};

template <class T>
T* As(TFormControlObj* control)
{
    // Returns null when the control is of another type, so the tests that dereference the result
    // rely on the attributes having chosen that type.
    return dynamic_cast<T*>(control);
}

// Runs what was posted to the event loop (queued submissions, deferred
// deletions).
void ProcessPosted()
{
    QCoreApplication::sendPostedEvents();
    // The second call asks for deferred deletions by their event type, after the first has
    // delivered queued events such as submissions.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(HtmlForm, InputTypesMakeTheirKinds)
{
    struct Case {
        const char* Type;
        TFormControlKind Kind;
    };
    // clang-format off
    const Case cases[] = {
        {"text", fcEdit}, {"PASSWORD", fcEdit}, {"color", fcEdit}, {"", fcEdit},
        {"submit", fcButton}, {"Reset", fcButton}, {"button", fcButton}, {"radio", fcRadio},
        {"checkbox", fcCheckBox}, {"hidden", fcHidden}, {"IMAGE", fcImage},
    };
    // clang-format on
    TFormPage page;
    // TYPE is matched without regard to case, and an empty TYPE gives an edit.
    for (const Case& c : cases) {
        TFormControlObj* control = page.Input(Attrs({{TypeSy, c.Type}}));
        EXPECT_EQ(control->Kind(), c.Kind) << c.Type;
    }
    EXPECT_EQ(page.Input(Attrs({}))->Kind(), fcEdit); // no TYPE at all
    EXPECT_TRUE(As<TEditFormControlObj>(page.Input(Attrs({{TypeSy, "Password"}})))->Password);

    // A form without attributes was made for the controls outside any FORM.
    ASSERT_EQ(page.Document.HtmlFormList.size(), 1u);
    EXPECT_EQ(page.Form, page.Document.HtmlFormList[0].get());
    EXPECT_EQ(page.Form->FormMethod, "Get");
    EXPECT_EQ(page.Document.FormControlList.size(), page.Form->FormControlObjs.Count() + 0u);
    // Thirteen controls were made, eleven from the table and two below, and one of them is hidden;
    // the document's list and the form hold the same count.
    EXPECT_EQ(page.Form->VisibleControlCount, page.Form->FormControlObjs.Count() - 1); // one hidden
}

TEST(HtmlForm, SelectAndTextAreaKinds)
{
    TFormPage page;
    EXPECT_EQ(page.Select(Attrs({{SizeSy, "2"}}))->Kind(), fcListBox);
    EXPECT_EQ(page.Select(Attrs({{SizeSy, "1"}}))->Kind(), fcCombo);
    EXPECT_EQ(page.Select(Attrs({}))->Kind(), fcCombo);
    // A SIZE above 1 or a MULTIPLE attribute gives a list box; SIZE 1, or no SIZE at all, gives a
    // combo.
    EXPECT_EQ(page.Select(Attrs({{MultipleSy, ""}}))->Kind(), fcListBox);
    EXPECT_EQ(page.TextArea(Attrs({}))->Kind(), fcTextArea);
}

TEST(HtmlForm, FormAttributes)
{
    TFormPage page;
    ThtmlForm* form = ThtmlForm::Create(
        &page.Document, Attrs({{MethodSy, "posting"}, {ActionSy, "a.htm"}, {TargetSy, "t"}, {EncTypeSy, "e"}}));
    // A METHOD of "posting" is stored as "post", while the form made without attributes keeps
    // "Get".
    EXPECT_EQ(form->FormMethod, "post");
    EXPECT_EQ(form->FormAction, "a.htm");
    EXPECT_EQ(form->FormTarget, "t");
    EXPECT_EQ(form->FormEncType, "e");
    EXPECT_EQ(page.Document.HtmlFormList.back().get(), form);
}

TEST(HtmlForm, EditSizes)
{
    struct Case {
        const char* Size;
        int EditSize;
    };
    // clang-format off
    const Case cases[] = {
        {"15", 15}, {"30, 2", 30}, {"30 ,2", 30}, {"abc, 2", 20}, {"30,2", 20}, {"0", 20}, {"-4", 20},
    };
    // clang-format on
    for (const Case& c : cases) {
        TFormPage page;
        auto* edit = As<TEditFormControlObj>(page.Input(Attrs({{SizeSy, c.Size}})));
        // SIZE reads a leading number: "30, 2" and "30 ,2" give 30, but "30,2", text, 0 and
        // negative values all fall back to 20.
        EXPECT_EQ(edit->EditSize, c.EditSize) << c.Size;
        edit->SizeControl();
        // Width is 8 pixels a character plus 5, so a SIZE of 15 gives 125; height is the 16-pixel
        // line plus 4.
        EXPECT_EQ(edit->Width(), CharWidth * c.EditSize + 5) << c.Size;
        EXPECT_EQ(edit->Height(), 20) << c.Size;
    }
    // Sizes from the page cannot overflow.
    TFormPage page;
    TFormControlObj* huge = page.Input(Attrs({{SizeSy, "2000000000"}}));
    huge->SizeControl();
    // 2000000000 characters at 8 pixels each would overflow an int; the width is clamped to
    // MaxControlExtent instead.
    EXPECT_EQ(huge->Width(), MaxControlExtent);
}

TEST(HtmlForm, ButtonCaptionsAndSizes)
{
    TFormPage page;
    auto* submit = As<TButtonFormControlObj>(page.Input(Attrs({{TypeSy, "submit"}})));
    auto* reset = As<TButtonFormControlObj>(page.Input(Attrs({{TypeSy, "reset"}})));
    auto* named = As<TButtonFormControlObj>(page.Input(Attrs({{TypeSy, "button"}, {ValueSy, "Go on"}})));
    EXPECT_EQ(submit->Caption, "Submit");
    EXPECT_EQ(reset->Caption, "Reset");
    // Submit and reset buttons without VALUE get default captions, and VALUE replaces them.
    EXPECT_EQ(named->Caption, "Go on");
    named->SizeControl();
    EXPECT_EQ(named->Height(), FontHeight + 8);
    // "Go on" has 5 characters: 5 * 8 + 20 = 60 wide and 16 + 8 = 24 high.
    EXPECT_EQ(named->Width(), 5 * CharWidth + 20);
    std::string s;
    // A submit button that was not clicked adds nothing to a submission.
    EXPECT_FALSE(submit->GetSubmission(0, s));
}

TEST(HtmlForm, CheckBoxAndRadioSizes)
{
    TFormPage page;
    TFormControlObj* box = page.Input(Attrs({{TypeSy, "checkbox"}}));
    TFormControlObj* radio = page.Input(Attrs({{TypeSy, "radio"}}));
    box->SizeControl();
    radio->SizeControl();
    EXPECT_EQ(box->Width(), 13);
    EXPECT_EQ(box->Height(), 13);
    EXPECT_EQ(radio->Width(), 13);
    // Radio buttons are one pixel taller than check boxes: 13 by 14 against 13 by 13.
    EXPECT_EQ(radio->Height(), 14);
    EXPECT_TRUE(box->OnBaseline);
    EXPECT_TRUE(radio->OnBaseline);
}

TEST(HtmlForm, RadioNamesDifferingInCaseExcludeEachOther)
{
    TFormPage page;
    auto* a = As<TRadioButtonFormControlObj>(page.Input(Attrs({{TypeSy, "radio"}, {NameSy, "a"}, {CheckedSy, ""}})));
    auto* upper = As<TRadioButtonFormControlObj>(page.Input(Attrs({{TypeSy, "radio"}, {NameSy, "A"}})));
    auto* other =
        As<TRadioButtonFormControlObj>(page.Input(Attrs({{TypeSy, "radio"}, {NameSy, "b"}, {CheckedSy, ""}})));
    // second is a null form pointer, so the control made with it joins a form of its own, outside
    // the group of the radios above.
    ThtmlForm* second = nullptr;
    auto* elsewhere = As<TRadioButtonFormControlObj>(
        CreateFormControl(&page.Document, second, feInput, Attrs({{TypeSy, "radio"}, {NameSy, "a"}, {CheckedSy, ""}})));
    EXPECT_TRUE(a->Checked());
    // RadioClick then unchecks the other radios in the same form whose name matches ignoring case,
    // so "A" clears "a" but leaves "b".
    upper->SetChecked(true); // what the click did to the button itself
    upper->RadioClick();
    EXPECT_FALSE(a->Checked());
    EXPECT_TRUE(upper->Checked());
    EXPECT_TRUE(other->Checked());
    EXPECT_TRUE(elsewhere->Checked()); // another form
    // Reset returns each radio to its CHECKED attribute.
    page.Form->ResetControls();
    EXPECT_TRUE(a->Checked());
    EXPECT_FALSE(upper->Checked());
}

TEST(HtmlForm, CheckedBoxWithoutValueSubmitsOn)
{
    TFormPage page;
    page.Input(Attrs({{TypeSy, "checkbox"}, {NameSy, "plain"}, {CheckedSy, ""}}));
    page.Input(Attrs({{TypeSy, "checkbox"}, {NameSy, "valued"}, {ValueSy, "yes"}, {CheckedSy, ""}}));
    page.Input(Attrs({{TypeSy, "checkbox"}, {NameSy, "off"}}));
    // Unchecked boxes send nothing; a checked box without VALUE sends "on".
    EXPECT_EQ(page.Form->Submission(""), (Strings{"plain=on", "valued=yes"}));
}

TEST(HtmlForm, ListBoxRows)
{
    struct Case {
        const char* Why;
        int Options;
        std::string Size;
        int Rows;
    };
    // clang-format off
    const Case cases[] = {
        {"twelve options without SIZE show eight", 12, "", 8},
        {"no options still show one row", 0, "", 1},
        {"three options show three", 3, "", 3},
        {"SIZE sets the rows", 12, "3", 3},
    };
    // clang-format on
    for (const Case& c : cases) {
        TFormPage page;
        TAttributeList attributes = c.Size.empty() ? Attrs({{MultipleSy, ""}}) : Attrs({{SizeSy, c.Size}});
        auto* list = As<TListBoxFormControlObj>(page.Select(attributes));
        for (int i = 0; i < c.Options; ++i)
            list->AddOption("o" + std::to_string(i), "", false);
        list->SizeControl();
        // Without SIZE the list shows as many rows as it has options, at least 1 and at most 8; a
        // SIZE sets the row count instead.
        EXPECT_EQ(list->VisibleRows(), c.Rows) << c.Why;
        // Height is 16 a row plus 4, so 8 rows give 132; the width is 3 * 8 + 15 + 4 = 43 in every
        // case.
        EXPECT_EQ(list->Height(), FontHeight * c.Rows + 4) << c.Why;
        EXPECT_EQ(list->Width(), CharWidth * 3 + 15 + 4) << c.Why;
    }
    // The longest option widens the box.
    TFormPage page;
    auto* list = As<TListBoxFormControlObj>(page.Select(Attrs({{SizeSy, "4"}}), {{"a rather long one", "", false}}));
    // LongestOption counts characters: "a rather long one" has 17.
    EXPECT_EQ(list->LongestOption, 17);
}

TEST(HtmlForm, SelectSubmissions)
{
    TFormPage page;
    page.Select(Attrs({{NameSy, "multi"}, {MultipleSy, ""}}),
                {{"one", "1", true}, {"two", "", false}, {"three", "", true}});
    page.Select(Attrs({{NameSy, "single"}, {SizeSy, "3"}}), {{"first", "", false}, {"second", "", false}});
    page.Select(Attrs({{NameSy, "drop"}}), {{"x", "", true}, {"y", "why", true}, {"z", "", false}});
    page.Select(Attrs({{NameSy, "empty"}}));
    // Expected below: each selected option of multi sends its VALUE when it has one ("1") and its
    // text otherwise ("three"); of the combo's two selected options, the later one ("why") is
    // sent; the select without options sends nothing.
    for (const auto& control : page.Form->FormControlObjs)
        control->SizeControl(); // the first sizing fills the lists
    // A single-selection list without a selected option has its first item.
    EXPECT_EQ(page.Form->Submission(""), (Strings{"multi=1", "multi=three", "single=first", "drop=why"}));

    auto* drop = As<TComboFormControlObj>(page.Form->FormControlObjs[2]);
    drop->SetItemIndex(2);
    // Controls keep creation order, so index 2 is the combo and its entry is the fourth; choosing
    // "z" changes it, and a reset brings back the page's selection.
    EXPECT_EQ(page.Form->Submission("")[3], "drop=z");
    page.Form->ResetControls();
    EXPECT_EQ(page.Form->Submission("")[3], "drop=why");
}

TEST(HtmlForm, TextAreaKeepsTheUsersLineBreaks)
{
    for (const char* wrap : {"soft", "hard", "off"}) {
        TFormPage page;
        TTextAreaFormControlObj* area = page.TextArea(Attrs({{NameSy, "t"}, {WrapSy, wrap}}), {"first line", "second"});
        area->SizeControl();
        // WRAP does not change the submission: in every mode the lines are joined with CR LF.
        EXPECT_EQ(page.Form->Submission(""), Strings{"t=first line\r\nsecond"}) << wrap;
    }
    TFormPage page;
    TTextAreaFormControlObj* area = page.TextArea(Attrs({{RowsSy, "2"}, {ColsSy, "10"}, {WrapSy, "SOFT"}}));
    EXPECT_TRUE(area->WordWrap);
    area->SizeControl();
    // Client area, frame, and the vertical scroll bar (no horizontal one
    // while the text wraps).
    EXPECT_EQ(area->Height(), FontHeight * 2 + 5 + 4);
    // Two rows give 16 * 2 + 9 = 41 high; ten columns give 10 * 8 + 9 + 16 = 105 wide.
    EXPECT_EQ(area->Width(), CharWidth * 10 + 5 + 4 + 16);
    TTextAreaFormControlObj* plain = page.TextArea(Attrs({}));
    plain->SizeControl();
    // Without attributes the area has 5 rows and 30 columns and, since it does not wrap, a
    // horizontal scroll bar too: 5 * 16 + 25 = 105 high and 30 * 8 + 25 = 265 wide.
    EXPECT_EQ(plain->Height(), FontHeight * 5 + 5 + 4 + 16);
    EXPECT_EQ(plain->Width(), CharWidth * 30 + 5 + 4 + 16);
}

TEST(HtmlForm, ResetRestoresTheInitialValues)
{
    TFormPage page;
    auto* edit = As<TEditFormControlObj>(page.Input(Attrs({{NameSy, "e"}, {ValueSy, "start"}})));
    auto* box = As<TCheckBoxFormControlObj>(page.Input(Attrs({{TypeSy, "checkbox"}, {CheckedSy, ""}})));
    TTextAreaFormControlObj* area = page.TextArea(Attrs({}), {"kept"});
    area->SizeControl();
    edit->SetText("changed");
    box->SetChecked(false);
    area->SetLines({"other"});
    page.Form->ResetControls();
    EXPECT_EQ(edit->Text(), "start");
    EXPECT_TRUE(box->Checked());
    // Reset restores VALUE, the CHECKED state and the initial lines, even though the text area was
    // sized before the changes.
    EXPECT_EQ(area->Lines(), Strings{"kept"});
}

TEST(HtmlForm, SubmissionGoesInDocumentOrderAfterTheClick)
{
    TFormPage page;
    page.Host.SubmitHandler = true;
    Strings clicks;
    page.Host.ObjectClicks = &clicks;
    // Replacing Form makes the controls created below join this form, with its ACTION and METHOD,
    // instead of the default one.
    page.Form = ThtmlForm::Create(&page.Document, Attrs({{ActionSy, "go.htm"}, {MethodSy, "POST"}}));
    page.Input(Attrs({{TypeSy, "hidden"}, {NameSy, "h"}, {ValueSy, "1"}}));
    page.Input(Attrs({{NameSy, "e"}, {ValueSy, "x y"}}));
    page.Input(Attrs({{TypeSy, "checkbox"}, {NameSy, "c"}, {CheckedSy, ""}}));
    page.Select(Attrs({{NameSy, "l"}, {MultipleSy, ""}}), {{"a", "", true}, {"b", "", false}});
    page.TextArea(Attrs({{NameSy, "t"}}), {"line"});
    auto* submit = As<TButtonFormControlObj>(
        page.Input(Attrs({{TypeSy, "submit"}, {NameSy, "go"}, {ValueSy, "Go"}, {OnClickSy, "check"}})));
    for (const auto& control : page.Form->FormControlObjs)
        control->SizeControl();

    submit->ButtonClick();
    // Posted: the host hears of it only after the click was handled.
    EXPECT_TRUE(page.Host.Submissions.empty());
    // The ONCLICK script is reported to the host during the click itself.
    EXPECT_EQ(clicks, Strings{"check"});
    ProcessPosted();
    ASSERT_EQ(page.Host.Submissions.size(), 1u);
    const TSubmission& sent = page.Host.Submissions[0];
    EXPECT_EQ(sent.Action, "go.htm");
    EXPECT_EQ(sent.Method, "POST");
    // Entries follow creation order, the clicked submit button comes last with its name and value,
    // and the blank in the edit's value is kept as it is.
    EXPECT_EQ(sent.Results, (Strings{"h=1", "e=x y", "c=on", "l=a", "t=line", "go=Go"}));
    // The host hears of the click before the submission.
    EXPECT_EQ(page.Host.Notices, (Strings{"click check", "submit"}));

    // A submit button without a name adds no entry; a reset button resets.
    auto* anonymous = As<TButtonFormControlObj>(page.Input(Attrs({{TypeSy, "submit"}})));
    auto* reset = As<TButtonFormControlObj>(page.Input(Attrs({{TypeSy, "reset"}})));
    auto* edit = As<TEditFormControlObj>(page.Form->FormControlObjs[1]);
    edit->SetText("typed");
    // The anonymous submit is clicked before the reset, so its submission carries "typed" even
    // though the reset puts "x y" back before the posted event runs.
    anonymous->ButtonClick();
    reset->ButtonClick();
    ProcessPosted();
    ASSERT_EQ(page.Host.Submissions.size(), 2u);
    EXPECT_EQ(page.Host.Submissions[1].Results[1], "e=typed"); // taken when clicked
    // A button without a name adds no entry, so the text area's entry stays last.
    EXPECT_EQ(page.Host.Submissions[1].Results.back(), "t=line");
    EXPECT_EQ(edit->Text(), "x y");
}

TEST(HtmlForm, NoSubmitHandlerNoSubmission)
{
    TFormPage page;
    auto* submit = As<TButtonFormControlObj>(page.Input(Attrs({{TypeSy, "submit"}})));
    submit->ButtonClick();
    ProcessPosted();
    // SubmitHandler is left unset on this host, so the click sends no submission even after posted
    // events run.
    EXPECT_TRUE(page.Host.Submissions.empty());
}

TEST(HtmlForm, ImageInputSubmitsItsPointAfterAClick)
{
    TFormPage page;
    page.Host.SubmitHandler = true;
    auto* image = As<TImageFormControlObj>(page.Input(Attrs({{TypeSy, "image"}, {NameSy, "map"}})));
    page.Input(Attrs({{TypeSy, "hidden"}, {NameSy, "h"}, {ValueSy, "v"}}));
    EXPECT_EQ(page.Form->Submission(""), Strings{"h=v"}); // not clicked yet
    image->HitX = 3;
    image->HitY = 4;
    image->ImageClick();
    ProcessPosted();
    ASSERT_EQ(page.Host.Submissions.size(), 1u);
    // The click point comes first, as name.x and name.y, and it is cleared once it has been
    // submitted.
    EXPECT_EQ(page.Host.Submissions[0].Results, (Strings{"map.x=3", "map.y=4", "h=v"}));
    EXPECT_EQ(page.Form->Submission(""), Strings{"h=v"}); // the point went with it

    TFormPage unnamed;
    auto* bare = As<TImageFormControlObj>(unnamed.Input(Attrs({{TypeSy, "image"}})));
    bare->XPos = 7;
    bare->YPos = 9;
    // An unnamed image input sends bare x and y taken from XPos and YPos, with no click needed.
    EXPECT_EQ(unnamed.Form->Submission(""), (Strings{"x=7", "y=9"}));
}

TEST(HtmlForm, WidgetsAreMadeOnTheGuiThreadWhenPlaced)
{
    QWidget panel;
    TFormPage page;
    page.Host.Panel = &panel;
    auto* edit = As<TEditFormControlObj>(page.Input(Attrs({{ValueSy, "v"}, {MaxLengthSy, "4"}})));
    TFormControlObj* other = page.Input(Attrs({{TypeSy, "checkbox"}}));
    edit->SizeControl();
    other->SizeControl();
    EXPECT_EQ(FocusWidgetOf(*edit), nullptr); // sizing needs no widget

    // Not from another thread.
    std::thread([other] { other->ShowAt(5, 5); }).join();
    EXPECT_EQ(FocusWidgetOf(*other), nullptr);

    edit->ShowAt(10, 20);
    auto* line = qobject_cast<QLineEdit*>(FocusWidgetOf(*edit));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->parentWidget(), &panel);
    // The widget is parented to the host's panel, placed at the ShowAt point with the control's
    // size, and starts with VALUE and MAXLENGTH.
    EXPECT_EQ(line->geometry(), QRect(10, 20, edit->Width(), edit->Height()));
    EXPECT_EQ(line->text(), "v");
    EXPECT_EQ(line->maxLength(), 4);
    line->setText("tip");
    // Text typed into the widget reaches the control, and ResetToValue writes VALUE back into the
    // widget.
    EXPECT_EQ(edit->Text(), "tip");
    edit->ResetToValue();
    EXPECT_EQ(line->text(), "v");

    edit->MoveOffScreen();
    // MoveOffScreen moves the widget out of view to X -4000 without hiding it, while Hide hides
    // it.
    EXPECT_EQ(line->x(), -4000);
    edit->Hide();
    EXPECT_TRUE(line->isHidden());
}

TEST(HtmlForm, EnterSubmitsFromAnEditButNotFromATextArea)
{
    QWidget panel;
    TFormPage page;
    page.Host.Panel = &panel;
    page.Host.SubmitHandler = true;
    TFormControlObj* edit = page.Input(Attrs({{NameSy, "e"}, {ValueSy, "v"}}));
    TTextAreaFormControlObj* area = page.TextArea(Attrs({{NameSy, "t"}}), {"ab"});
    edit->SizeControl();
    area->SizeControl();
    edit->ShowAt(0, 0);
    area->ShowAt(0, 30);

    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    // Return in the text area inserts a line break at the caret, which sits at the start, and
    // submits nothing.
    QCoreApplication::sendEvent(FocusWidgetOf(*area), &enter);
    ProcessPosted();
    EXPECT_TRUE(page.Host.Submissions.empty());
    EXPECT_EQ(area->Lines(), (Strings{"", "ab"})); // a line inserted at the caret

    QCoreApplication::sendEvent(FocusWidgetOf(*edit), &enter);
    EXPECT_TRUE(page.Host.Submissions.empty()); // posted, not yet sent
    ProcessPosted();
    ASSERT_EQ(page.Host.Submissions.size(), 1u);
    // Return in the edit posts a submission of the whole form, which includes the text area's new
    // empty first line as a leading CR LF.
    EXPECT_EQ(page.Host.Submissions[0].Results, (Strings{"e=v", "t=\r\nab"}));
}

TEST(HtmlForm, RadioWidgetsFollowTheGroup)
{
    QWidget panel;
    TFormPage page;
    page.Host.Panel = &panel;
    auto* first = As<TRadioButtonFormControlObj>(
        page.Input(Attrs({{TypeSy, "radio"}, {NameSy, "g"}, {CheckedSy, ""}, {ValueSy, "1"}})));
    auto* second =
        As<TRadioButtonFormControlObj>(page.Input(Attrs({{TypeSy, "radio"}, {NameSy, "G"}, {ValueSy, "2"}})));
    first->SizeControl();
    second->SizeControl();
    first->ShowAt(0, 0);
    second->ShowAt(20, 0);
    auto* button = qobject_cast<QAbstractButton*>(FocusWidgetOf(*second));
    ASSERT_NE(button, nullptr);
    EXPECT_NE(FocusWidgetOf(*second), PlacedWidgetOf(*second)); // the panel holds it
    // Clicking the widget checks its control and unchecks first, whose name differs only in case;
    // the submission uses the clicked control's own name, "G".
    button->click();
    EXPECT_FALSE(first->Checked());
    EXPECT_TRUE(second->Checked());
    EXPECT_EQ(page.Form->Submission(""), Strings{"G=2"});
    button->click(); // a checked radio button stays checked
    EXPECT_TRUE(second->Checked());
}

TEST(HtmlForm, FocusReachesTheDocument)
{
    QWidget panel;
    TFormPage page;
    page.Host.Panel = &panel;
    TFormControlObj* shown = page.Input(Attrs({}));
    TFormControlObj* waiting = page.Input(Attrs({}));
    shown->SizeControl();
    waiting->SizeControl();
    shown->ShowAt(0, 0);
    shown->Shown = true;
    QFocusEvent focusIn(QEvent::FocusIn);
    QCoreApplication::sendEvent(FocusWidgetOf(*shown), &focusIn);
    // A focus-in on the shown control's widget reaches the host as an entered control.
    EXPECT_EQ(page.Host.Entered, std::vector<TFormControlObj*>{shown});
    // Controls not drawn are kept off the panel's view, but reachable.
    ASSERT_NE(FocusWidgetOf(*waiting), nullptr);
    EXPECT_EQ(FocusWidgetOf(*waiting)->x(), -4000);
}

TEST(HtmlForm, AHostThatClearsThePageInAClickFreesEachControlOnce)
{
    QWidget panel;
    auto page = std::make_unique<TFormPage>();
    page->Host.Panel = &panel;
    page->Host.SubmitHandler = true;
    Strings clicks;
    page->Host.ObjectClicks = &clicks;
    auto* submit = As<TButtonFormControlObj>(page->Input(Attrs({{TypeSy, "submit"}, {OnClickSy, "leave"}})));
    submit->SizeControl();
    submit->ShowAt(0, 0);
    auto* button = qobject_cast<QAbstractButton*>(FocusWidgetOf(*submit));
    ASSERT_NE(button, nullptr);
    TSectionList& document = page->Document;
    // ResetDocument runs inside the click handler and frees the form, its controls and their
    // widgets while the click is still being handled.
    page->Host.WhileClicked = [&document] { document.ResetDocument(); };
    button->click(); // the handler frees the form and its controls mid-click
    EXPECT_EQ(clicks, Strings{"leave"});
    ProcessPosted();
    EXPECT_TRUE(page->Host.Submissions.empty());
    // Once posted events and deferred deletions have run, no submission was sent and no widget is
    // left on the panel.
    EXPECT_TRUE(panel.findChildren<QWidget*>().isEmpty());
    // Destroying the page afterwards must not free the controls a second time.
    page.reset();
}

// The control keeps the state and its view shows it: what the user picks in
// a widget reaches the submission, and a reset reaches the widget.
TEST(HtmlForm, ChoiceWidgetsAndTheirControlsAgree)
{
    QWidget panel;
    TFormPage page;
    page.Host.Panel = &panel;
    TFormControlObj* box = page.Input(Attrs({{TypeSy, "checkbox"}, {NameSy, "c"}}));
    TFormControlObj* combo =
        page.Select(Attrs({{NameSy, "s"}}), {{"one", "1", false}, {"two", "2", true}, {"three", "3", false}});
    TFormControlObj* list =
        page.Select(Attrs({{NameSy, "m"}, {MultipleSy, ""}}), {{"a", "", true}, {"b", "", false}, {"c", "", false}});
    for (TFormControlObj* control : {box, combo, list}) {
        control->SizeControl();
        control->ShowAt(0, 0);
    }
    auto* boxWidget = qobject_cast<QCheckBox*>(FocusWidgetOf(*box));
    auto* comboWidget = qobject_cast<QComboBox*>(FocusWidgetOf(*combo));
    auto* listWidget = qobject_cast<QListWidget*>(FocusWidgetOf(*list));
    ASSERT_TRUE(boxWidget != nullptr && comboWidget != nullptr && listWidget != nullptr);
    // The widgets start from the page's state: the combo on its selected option "two", and the
    // list with "a" selected.
    EXPECT_EQ(comboWidget->currentIndex(), 1);
    EXPECT_TRUE(listWidget->item(0)->isSelected());
    EXPECT_EQ(page.Form->Submission(""), (Strings{"s=2", "m=a"}));

    boxWidget->click();
    comboWidget->setCurrentIndex(2);
    listWidget->item(0)->setSelected(false);
    listWidget->item(2)->setSelected(true);
    // Choices made in the widgets reach the submission, and the clicked check box now sends "on".
    EXPECT_EQ(page.Form->Submission(""), (Strings{"c=on", "s=3", "m=c"}));

    page.Form->ResetControls();
    // Reset is pushed back to the widgets: the box is unchecked, the combo returns to index 1, and
    // the list goes back to "a" alone.
    EXPECT_FALSE(boxWidget->isChecked());
    EXPECT_EQ(comboWidget->currentIndex(), 1);
    EXPECT_TRUE(listWidget->item(0)->isSelected());
    EXPECT_FALSE(listWidget->item(2)->isSelected());
}
