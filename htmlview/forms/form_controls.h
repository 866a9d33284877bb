// The nine kinds of form control: what each shows, how it resets, sizes
// itself and what it adds to a submission.
#pragma once

#include "htmlview/forms/form_widget_control.h"

#include <memory>
#include <string>
#include <vector>

namespace morvel::htmlview {

// INPUT TYPE=hidden: no widget and no character in the text.
class THiddenFormControlObj : public TFormControlObj {
public:
    THiddenFormControlObj(TSectionList* document, ThtmlForm* form, const TAttributeList& attributes);
    TFormControlKind Kind() const override { return fcHidden; }
    void ResetToValue() override {}
    bool GetSubmission(int index, std::string& s) override;
    void SizeControl() override {}
    int Width() const override { return 0; }
    int Height() const override { return 0; }
    void ShowAt(int x, int y) override { (void)x, (void)y; }
    void Hide() override {}
    void MoveOffScreen() override {}
    bool HasFocus() const override { return false; }
};

// INPUT TYPE=image: drawn as an image of its section, which reports clicks.
class TImageFormControlObj : public THiddenFormControlObj {
public:
    using THiddenFormControlObj::THiddenFormControlObj;
    TFormControlKind Kind() const override { return fcImage; }
    bool GetSubmission(int index, std::string& s) override;

    int XPos = -1; // the point clicked; -1 until a click
    int YPos = -1;

    // The image was clicked at (HitX, HitY), which the section's hit test
    // stored: the object click, then the form is submitted with the point.
    void ImageClick();

private:
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// INPUT text, password and every unknown TYPE.
class TEditFormControlObj : public TWidgetFormControlObj {
public:
    TEditFormControlObj(TSectionList* document, ThtmlForm* form, const TAttributeList& attributes);
    TFormControlKind Kind() const override { return fcEdit; }
    void ResetToValue() override;
    bool GetSubmission(int index, std::string& s) override;

    int EditSize = 20; // characters
    int MaxLength = 0; // 0: no limit
    bool Password = false;

    std::string Text() const;
    void SetText(const std::string& text);

protected:
    void Measure() override;

private:
    std::string text_;
};

// INPUT submit, reset and button.
class TButtonFormControlObj : public TWidgetFormControlObj {
public:
    enum TButtonKind { bkSubmit, bkReset, bkButton };

    TButtonFormControlObj(TSectionList* document, ThtmlForm* form, const TAttributeList& attributes);
    TFormControlKind Kind() const override { return fcButton; }
    void ResetToValue() override {}
    bool GetSubmission(int index, std::string& s) override;

    TButtonKind ButtonKind = bkButton;
    std::string Caption;

    // The object click; then a reset button resets the form and a submit
    // button submits it (with NAME=VALUE when it has a name).
    void ButtonClick();

protected:
    void Measure() override;
};

// INPUT checkbox and radio: a checked state and an initial one.
class TCheckFormControlObj : public TWidgetFormControlObj {
public:
    TCheckFormControlObj(TSectionList* document, ThtmlForm* form, const TAttributeList& attributes);
    void ResetToValue() override { SetChecked(IsChecked); }
    // Index 0: NAME=VALUE while checked, else empty.
    bool GetSubmission(int index, std::string& s) override;

    bool IsChecked = false; // CHECKED: the initial state

    bool Checked() const;
    void SetChecked(bool checked);

private:
    bool checked_ = false;
};

class TCheckBoxFormControlObj : public TCheckFormControlObj {
public:
    TCheckBoxFormControlObj(TSectionList* document, ThtmlForm* form, const TAttributeList& attributes);
    TFormControlKind Kind() const override { return fcCheckBox; }

protected:
    void Measure() override;
};

// A radio button: the form, not the host's view, decides which buttons
// exclude each other.
class TRadioButtonFormControlObj : public TCheckFormControlObj {
public:
    TRadioButtonFormControlObj(TSectionList* document, ThtmlForm* form, const TAttributeList& attributes);
    TFormControlKind Kind() const override { return fcRadio; }
    void SetPanelColor(TColor color) override;
    TColor PanelColor() const { return panelColor_; }

    // The group is updated, then the object click.
    void RadioClick();

protected:
    void Measure() override;

private:
    TColor panelColor_ = clBtnFace;
};

// One OPTION of a SELECT.
struct TOptionObj {
    std::string Text;
    std::string Value;
    bool Selected = false;
};

// SELECT with MULTIPLE or SIZE above 1.
class TListBoxFormControlObj : public TWidgetFormControlObj {
public:
    TListBoxFormControlObj(TSectionList* document, ThtmlForm* form, const TAttributeList& attributes);
    TFormControlKind Kind() const override { return fcListBox; }
    void ResetToValue() override;
    // One index per option; NAME=value (the text when the value is empty)
    // for a selected one, else empty.
    bool GetSubmission(int index, std::string& s) override;
    void SizeControl() override;

    void AddOption(const std::string& text, const std::string& value, bool selected);

    std::vector<TOptionObj> Options;
    int LBSize = -1; // SIZE; -1 when not given
    int LongestOption = 3;
    bool Multiple = false;

    // Rows shown: SIZE, else as many as there are options, 1 to 8.
    int VisibleRows() const;
    bool ItemSelected(int index) const;
    void SetItemSelected(int index, bool selected);
    // The current item; -1 when none.
    int ItemIndex() const;
    void SetItemIndex(int index);

protected:
    void Measure() override;
    // The item index a reset gives: the last selected option, else 0.
    int InitialIndex() const;

    bool resetDone_ = false;
    std::vector<bool> selected_;
    int itemIndex_ = -1;
};

// SELECT otherwise: a drop-down list.
class TComboFormControlObj : public TListBoxFormControlObj {
public:
    using TListBoxFormControlObj::TListBoxFormControlObj;
    TFormControlKind Kind() const override { return fcCombo; }
    bool GetSubmission(int index, std::string& s) override;

protected:
    void Measure() override;
};

class TTextAreaFormControlObj : public TWidgetFormControlObj {
public:
    TTextAreaFormControlObj(TSectionList* document, ThtmlForm* form, const TAttributeList& attributes);
    TFormControlKind Kind() const override { return fcTextArea; }
    void ResetToValue() override;
    // NAME= the lines joined with CR LF, the user's line breaks kept
    // whether or not the text wraps on screen.
    bool GetSubmission(int index, std::string& s) override;
    void SizeControl() override;

    // The parser adds the element's text line by line.
    void AddStr(const std::string& line);

    int TextRows = 5;
    int TextCols = 30;
    bool WordWrap = false;
    std::vector<std::string> InitialLines;

    std::vector<std::string> Lines() const;
    void SetLines(const std::vector<std::string>& lines);

protected:
    void Measure() override;

private:
    bool resetDone_ = false;
    std::vector<std::string> lines_;
};

} // namespace morvel::htmlview
