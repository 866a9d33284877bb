/*
 * Builds the main window and its dialogs, each with the window as its parent, and connects the
 * lists dialog so that it views files through the window.
 */
#include "app/window/application_forms.h"

#include "app/dialogs/copy_dialog.h"
#include "app/dialogs/encrypt_dialog.h"
#include "app/dialogs/info_dialog.h"
#include "app/dialogs/lists_dialog.h"
#include "app/window/main_window.h"
#include "app/dialogs/options_dialog.h"
#include "app/dialogs/password_dialog.h"
#include "app/dialogs/whats_new_dialog.h"

namespace morvel {

TForm1* CreateApplicationForms()
{
    auto* form1 = new TForm1;
    form1->PasswordDlg = new TPasswordDlg(form1);
    form1->EncryptDialog = new TEncryptDialog(form1);
    form1->InfoDlg = new TInfoDlg(form1);
    form1->WhatsNew = new TWhatsNew(form1);
    form1->Form_Options = new TForm_Options(form1);
    form1->CopyDlg = new TCopyDlg(form1);
    // Made last: it takes the window's navigator and core, and the copy dialog created just before
    // it.
    form1->Lists_Dlg = new TLists_Dlg(form1->Navigator(), form1->Core(), *form1->CopyDlg, form1);
    // A file chosen in the lists dialog is shown by the main window.
    form1->Lists_Dlg->OnView = [form1](const std::string& name) { form1->ViewFile(name); };
    return form1;
}

} // namespace morvel
