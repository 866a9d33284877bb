/*
 * Builds forms and their controls for the parser and runs them afterwards. Create files each form
 * in the document's HtmlFormList. CreateFormControl picks a control class from the element and its
 * TYPE, SIZE or MULTIPLE attributes, and lists the control in both the document and its form. At
 * run time a form resets its controls, unchecks same-named radio buttons and gathers each
 * control's entries. It posts the entries to the host through the Qt event queue, with a token
 * that makes a post from a freed form do nothing.
 */
#include "htmlview/forms/form.h"

#include "htmlview/layout/document.h"
#include "htmlview/forms/form_controls.h"
#include "crypto/ascii_case.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace morvel::htmlview {

namespace {

constexpr size_t MaxMethodLength = 4;
constexpr size_t MaxTypeLength = 20;

// TYPE is cut to 20 characters and lowered before the comparisons, so "SUBMIT" still gives a
// button. A missing TYPE gives the empty string and therefore an edit control.
std::unique_ptr<TFormControlObj> MakeInput(TSectionList* document, ThtmlForm* form, const TAttributeList& attributes)
{
    const TAttribute* typeAttribute = attributes.FindAttribute(TypeSy);
    const std::string type =
        typeAttribute != nullptr ? AsciiLower(typeAttribute->AttrText.substr(0, MaxTypeLength)) : std::string();
    if (type == "submit" || type == "reset" || type == "button")
        return std::make_unique<TButtonFormControlObj>(document, form, attributes);
    if (type == "radio")
        return std::make_unique<TRadioButtonFormControlObj>(document, form, attributes);
    if (type == "checkbox")
        return std::make_unique<TCheckBoxFormControlObj>(document, form, attributes);
    if (type == "hidden")
        return std::make_unique<THiddenFormControlObj>(document, form, attributes);
    if (type == "image")
        return std::make_unique<TImageFormControlObj>(document, form, attributes);
    // "text", "password", and any TYPE not known here.
    return std::make_unique<TEditFormControlObj>(document, form, attributes);
}

std::unique_ptr<TFormControlObj> MakeSelect(TSectionList* document, ThtmlForm* form, const TAttributeList& attributes)
{
    const TAttribute* size = attributes.FindAttribute(SizeSy);
    // MULTIPLE, or a SIZE above 1, gives a list box; SIZE=3 is one example. SIZE=1 or no SIZE
    // gives a combo box.
    if (attributes.FindAttribute(MultipleSy) != nullptr || (size != nullptr && size->AttrNumber > 1))
        return std::make_unique<TListBoxFormControlObj>(document, form, attributes);
    return std::make_unique<TComboFormControlObj>(document, form, attributes);
}

} // namespace

ThtmlForm* ThtmlForm::Create(TSectionList* document, const TAttributeList& attributes)
{
    // The raw pointer is taken before the shared pointer is moved into the list, because `form` is
    // empty after the move.
    auto form = std::make_shared<ThtmlForm>(document, attributes);
    ThtmlForm* made = form.get();
    document->HtmlFormList.push_back(std::move(form));
    return made;
}

ThtmlForm::ThtmlForm(TSectionList* document, const TAttributeList& attributes) : Document(document)
{
    for (const auto& attribute : attributes) {
        switch (attribute->AttrSymbol) {
        case MethodSy:
            // METHOD keeps at most 4 characters, so "POST" fits and longer text is cut. Without
            // METHOD the default "Get" stays. A repeated attribute overwrites the earlier value.
            FormMethod = attribute->AttrText.substr(0, MaxMethodLength);
            break;
        case ActionSy:
            FormAction = attribute->AttrText;
            break;
        case TargetSy:
            FormTarget = attribute->AttrText;
            break;
        case EncTypeSy:
            FormEncType = attribute->AttrText;
            break;
        default:
            break;
        }
    }
}

ThtmlForm::~ThtmlForm() = default;

void ThtmlForm::InsertControl(std::unique_ptr<TFormControlObj> control)
{
    if (!control)
        return;
    // Hidden controls are still owned by the form but do not count toward VisibleControlCount.
    if (control->Kind() != fcHidden)
        ++VisibleControlCount;
    FormControlObjs.Add(std::move(control));
}

void ThtmlForm::ResetControls()
{
    for (const auto& control : FormControlObjs)
        control->ResetToValue();
}

void ThtmlForm::ControlClicked(TFormControlObj* sender)
{
    if (sender == nullptr || sender->Kind() != fcRadio)
        return;
    // Names are lowered on both sides, so "Size" and "SIZE" form one group. The sender and any
    // non-radio control are left untouched.
    const std::string name = AsciiLower(sender->ControlName);
    for (const auto& control : FormControlObjs)
        if (control.get() != sender && control->Kind() == fcRadio && AsciiLower(control->ControlName) == name)
            static_cast<TRadioButtonFormControlObj*>(control.get())->SetChecked(false);
}

std::vector<std::string> ThtmlForm::Submission(const std::string& extra)
{
    std::vector<std::string> results;
    std::string entry;
    // Each control is asked with index 0, 1, 2 and so on until it returns false. An empty entry,
    // such as an unchecked check box, is skipped but does not end that control's loop.
    for (const auto& control : FormControlObjs)
        for (int index = 0; control->GetSubmission(index, entry); ++index)
            if (!entry.empty())
                results.push_back(entry);
    if (!extra.empty())
        results.push_back(extra);
    return results;
}

void ThtmlForm::SubmitTheForm(const std::string& extra)
{
    TViewerHost& host = Document->Host();
    // Without a veFormSubmit handler, no entries are gathered and nothing is posted.
    if (!host.Events().Handles(veFormSubmit))
        return;
    // The values are taken now, as the user saw them.
    auto submit = [&host, token = std::weak_ptr<int>(token_), action = FormAction, target = FormTarget,
                   encType = FormEncType, method = FormMethod, results = Submission(extra)] {
        // A page freed meanwhile takes its host's form handler with it.
        if (!token.expired())
            host.FormSubmit(TFormSubmission{action, target, encType, method, results});
    };
    // With no application object there is no event loop to post to, so the submission runs at
    // once.
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) {
        submit();
        return;
    }
    // A queued call runs only once control returns to the event loop, after the click that started
    // the submission has finished.
    QMetaObject::invokeMethod(application, std::move(submit), Qt::QueuedConnection);
}

TFormControlObj* CreateFormControl(TSectionList* document, ThtmlForm*& currentForm, TFormElement element,
                                   const TAttributeList& attributes)
{
    // Controls outside any FORM still get a form. Because currentForm is a reference, the new form
    // becomes the parser's current one and later stray controls join it.
    if (currentForm == nullptr)
        currentForm = ThtmlForm::Create(document, TAttributeList());
    std::unique_ptr<TFormControlObj> control;
    switch (element) {
    case feSelect:
        control = MakeSelect(document, currentForm, attributes);
        break;
    case feTextArea:
        control = std::make_unique<TTextAreaFormControlObj>(document, currentForm, attributes);
        break;
    default:
        control = MakeInput(document, currentForm, attributes);
        break;
    }
    TFormControlObj* made = control.get();
    // The document list keeps a non-owning pointer. Moving the unique_ptr into the form does not
    // move the object, so `made` stays valid.
    document->FormControlList.push_back(made);
    currentForm->InsertControl(std::move(control));
    return made;
}

} // namespace morvel::htmlview
