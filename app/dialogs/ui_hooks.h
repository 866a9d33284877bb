#pragma once
// The two ways the program stops to ask the user: message boxes and modal
// dialogs. Both go through replaceable hooks so that tests answer them
// without blocking; the program itself never replaces them.

#include <QMessageBox>

#include <functional>
#include <initializer_list>
#include <utility>

class QDialog;
class QWidget;

namespace morvel {

// Shows Text with Buttons and returns the button chosen.
using TMessageSink =
    std::function<QMessageBox::StandardButton(const QString& text, QMessageBox::StandardButtons buttons)>;
// Runs a dialog modally and returns its result (QDialog::Accepted ...).
using TModalRunner = std::function<int(QDialog& dialog)>;

// An empty hook restores the real message box or exec().
void SetMessageSink(TMessageSink sink);
void SetModalRunner(TModalRunner runner);

// A message with an OK button, titled with the application's name.
void ShowMessage(QWidget* parent, const QString& text);
// DefaultButton is what Enter chooses (NoButton: the box's own choice);
// Texts name buttons otherwise than the standard words.
using TButtonText = std::pair<QMessageBox::StandardButton, QString>;
QMessageBox::StandardButton AskQuestion(QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                                        std::initializer_list<TButtonText> texts = {});
int RunModal(QDialog& dialog);

// Runs Body and shows the message of anything it throws: no exception may
// cross the event loop.
void Guarded(QWidget* parent, const std::function<void()>& body);

} // namespace morvel
