// What the document and the text layout know of a form control: its place
// in the text, its size, and how to show, place and hide it. The control
// kinds and their forms build on this; the host shows them through views.
#pragma once

#include "htmlview/base/viewer_color.h"

#include <string>
#include <vector>

namespace morvel::htmlview {

class TCell;
class TSectionList;
class ThtmlForm;

enum TFormControlKind : int {
    fcEdit,
    fcButton,
    fcCheckBox,
    fcRadio,
    fcHidden,
    fcImage,
    fcListBox,
    fcCombo,
    fcTextArea
};

// How the host shows one control: made by the host the first time the
// control is placed on its panel, spoken to in the engine's own terms. The
// control keeps the state; the view shows it and hands the user's changes
// back to it.
class TFormControlView {
public:
    virtual ~TFormControlView() = default;
    virtual void Resize(int width, int height) = 0;
    // Visible with its top-left corner at (x, y) on the panel.
    virtual void ShowAt(int x, int y, int width, int height) = 0;
    // Out of sight but visible, so it keeps the focus.
    virtual void MoveOffScreen() = 0;
    virtual void Hide() = 0;
    virtual bool HasFocus() const = 0;
    // The control's state changed from the engine's side (a reset, the
    // group of a radio button): the view shows it.
    virtual void StateChanged() = 0;
};

class TFormControlObj {
public:
    TFormControlObj() = default;
    TFormControlObj(const TFormControlObj&) = delete;
    TFormControlObj& operator=(const TFormControlObj&) = delete;
    virtual ~TFormControlObj() = default;

    int CharPos = 0; // position in its section
    int YValue = 0;  // document Y of the line that holds it (set by layout)
    TSectionList* Document = nullptr;
    ThtmlForm* MyForm = nullptr;
    TCell* MyCell = nullptr; // the cell it lies in (radio panels take its colour)
    std::string ControlValue;
    std::string ControlName;
    std::string OnClickMessage;
    // Check boxes and radio buttons: the bottom sits on the text baseline.
    bool OnBaseline = false;
    // Drawn in the last paint.
    bool Shown = false;
    // An image input: the point within the image at the last hit test.
    int HitX = 0;
    int HitY = 0;

    virtual TFormControlKind Kind() const = 0;
    // The host's view of the control; null until first placed, and for a
    // control the host shows none of.
    virtual TFormControlView* View() const { return nullptr; }
    virtual void ResetToValue() = 0;
    // True while index is valid; s is one "name=value" entry or empty.
    virtual bool GetSubmission(int index, std::string& s) = 0;
    // Measures the control and gives its view the size.
    virtual void SizeControl() = 0;

    // Size of the placed control (the whole panel of a radio button); 0 for
    // one that shows nothing.
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    bool HasWindowedControl() const { return Kind() != fcHidden && Kind() != fcImage; }

    // Shows the control with its top-left corner at (x, y) on the panel.
    virtual void ShowAt(int x, int y) = 0;
    virtual void Hide() = 0;
    // Moved out of sight but kept visible, so it keeps the focus.
    virtual void MoveOffScreen() = 0;
    virtual bool HasFocus() const = 0;
    // The background of a radio button's panel.
    virtual void SetPanelColor(TColor color) { (void)color; }
};

// The form controls of a section, ordered by position; not owning (a form
// owns its controls).
class TFormControlList : public std::vector<TFormControlObj*> {
public:
    TFormControlObj* FindControl(int pos) const;
    // Height and baseline flag of the control at pos; 0 when none.
    int GetHeightAt(int pos, bool& onBaseline) const;
    int GetWidthAt(int pos) const;
    // Distance from pos to the next control at or after it; 9999 when none.
    int GetControlCountAt(int pos) const;
};

} // namespace morvel::htmlview
