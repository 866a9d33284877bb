// A FORM: the controls of one form in document order, resetting them and
// the submission list the viewer hands to its host.
//
// Built by the parser (on the parse thread; no widget is made there):
//   ThtmlForm* form = ThtmlForm::Create(document, attributes);   // FORM
//   TFormControlObj* control = CreateFormControl(document, form, feInput, attributes);
//   section->AddFormControl(control, attributes, noBreak, sourcePos, cell);
//   dynamic_cast<TListBoxFormControlObj*>(control)->AddOption(text, value, selected);  // SELECT
//   dynamic_cast<TTextAreaFormControlObj*>(control)->AddStr(line);                     // TEXTAREA
#pragma once

#include "htmlview/base/attributes.h"
#include "htmlview/layout/form_control_base.h"
#include "htmlview/base/free_list.h"

#include <memory>
#include <string>
#include <vector>

namespace morvel::htmlview {

class TSectionList;

class ThtmlForm {
public:
    // Makes a form and hands it to the document's HtmlFormList, which owns it.
    static ThtmlForm* Create(TSectionList* document, const TAttributeList& attributes);

    ThtmlForm(TSectionList* document, const TAttributeList& attributes);
    ThtmlForm(const ThtmlForm&) = delete;
    ThtmlForm& operator=(const ThtmlForm&) = delete;
    ~ThtmlForm();

    TSectionList* Document;         // not owned
    std::string FormMethod = "Get"; // at most 4 characters
    std::string FormAction;
    std::string FormTarget;
    std::string FormEncType;
    // The form's controls in document order; the form is their one owner.
    TFreeList<TFormControlObj> FormControlObjs;
    int VisibleControlCount = 0; // controls other than hidden ones

    // Takes the control (CreateFormControl does this).
    void InsertControl(std::unique_ptr<TFormControlObj> control);
    void ResetControls();
    // A radio button was clicked: every other radio button of the form
    // with the same name (compared without case) is unchecked.
    void ControlClicked(TFormControlObj* sender);
    // The entries of a submission: every control asked in order, the extra
    // entry (when not empty) last.
    std::vector<std::string> Submission(const std::string& extra);
    // Hands the submission to the host's form-submit call-back after the
    // event that caused it has been handled (a host that loads another page
    // then frees no control that is still in use). Nothing happens when the
    // host has no form-submit handler.
    void SubmitTheForm(const std::string& extra);

private:
    // Lives as long as the form; a posted submission checks it first.
    std::shared_ptr<int> token_ = std::make_shared<int>(0);
};

enum TFormElement : int { feInput, feSelect, feTextArea };

// Makes the control object for an INPUT (by TYPE), SELECT or TEXTAREA.
// Without a current form a form without attributes is made and becomes the
// current one. The control joins the document's FormControlList and its
// form, which owns it; the returned pointer stays valid as long as the form.
TFormControlObj* CreateFormControl(TSectionList* document, ThtmlForm*& currentForm, TFormElement element,
                                   const TAttributeList& attributes);

} // namespace morvel::htmlview
