// The part every windowed form control shares: its state lives in the
// object, and the host's view that shows it is made the first time the
// control is placed on the panel (the host makes none on the parse thread,
// nor while there is no panel). Sizes come from the host's font metrics, so
// layout needs no view.
#pragma once

#include "htmlview/base/attributes.h"
#include "htmlview/layout/form_control_base.h"
#include "htmlview/layout/viewer_host.h"

#include <memory>
#include <string>

namespace morvel::htmlview {

// Sizes of form controls never exceed this, whatever SIZE, ROWS or COLS say.
constexpr int MaxControlExtent = 32767;

// Reads NAME, VALUE and ONCLICK and ties the control to its form.
void InitFormControl(TFormControlObj& control, TSectionList* document, ThtmlForm* form,
                     const TAttributeList& attributes);
// OnObjectClick of the viewer, when it has a handler.
void RaiseObjectClick(TFormControlObj& control);

class TWidgetFormControlObj : public TFormControlObj {
public:
    TWidgetFormControlObj(TSectionList* document, ThtmlForm* form, const TAttributeList& attributes);
    ~TWidgetFormControlObj() override;

    TFormControlView* View() const override { return view_.get(); }
    void SizeControl() override;
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void ShowAt(int x, int y) override;
    void Hide() override;
    void MoveOffScreen() override;
    bool HasFocus() const override;

    // What the view reports of the user: the focus came, the focus went, a
    // click. Each may end in a host handler that frees this control.
    void Entered();
    void Left();
    void Clicked() { RaiseObjectClick(*this); }

    // Expires when the control goes: a view's handlers check it first, as a
    // host handler may free the document (and so this control) from inside
    // one of them.
    std::weak_ptr<int> Token() const { return alive_; }

    // The font of text controls: the document's pre-formatted font at 10
    // points; captions use the viewer's control font.
    TFontSpec TextFont() const;
    static TFontSpec CaptionFont();

protected:
    // Sets width_ and height_ (SizeControl).
    virtual void Measure() = 0;
    // The view shows the state anew.
    void StateChanged();

    int CharWidth(const TFontSpec& font) const;  // width of "A"
    int CharHeight(const TFontSpec& font) const; // height of "A"

    int width_ = 0;
    int height_ = 0;

private:
    bool EnsureView();

    std::unique_ptr<TFormControlView> view_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// a * b + c clamped to 0..MaxControlExtent.
int ControlExtent(long long a, long long b, long long c);

} // namespace morvel::htmlview
