/*
 * Sends message boxes and modal runs through two replaceable hooks, each held in a function-local
 * static. When a hook is set it handles the whole call; otherwise a real QMessageBox or dialog
 * exec runs. Guarded turns an exception thrown by a body into a shown message.
 */
#include "app/dialogs/ui_hooks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>

#include <exception>

namespace morvel {

namespace {

TMessageSink& messageSink()
{
    // Built on first use and empty until SetMessageSink stores a handler.
    static TMessageSink sink;
    return sink;
}

TModalRunner& modalRunner()
{
    static TModalRunner runner;
    return runner;
}

} // namespace

void SetMessageSink(TMessageSink sink)
{
    messageSink() = std::move(sink);
}

void SetModalRunner(TModalRunner runner)
{
    modalRunner() = std::move(runner);
}

void ShowMessage(QWidget* parent, const QString& text)
{
    AskQuestion(parent, text, QMessageBox::Ok);
}

QMessageBox::StandardButton AskQuestion(QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton,
                                        std::initializer_list<TButtonText> texts)
{
    // The sink gets only the text and buttons; the default button and custom button texts are not
    // passed to it.
    if (messageSink())
        return messageSink()(text, buttons);
    // A plain OK message gets no icon; any other button set gets the question icon.
    const QMessageBox::Icon icon = buttons == QMessageBox::Ok ? QMessageBox::NoIcon : QMessageBox::Question;
    QMessageBox box(icon, QApplication::applicationName(), text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    for (const auto& [button, name] : texts)
        if (QAbstractButton* shown = box.button(button))
            shown->setText(name);
    // exec returns the clicked standard button's value, which is cast back to a StandardButton.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

int RunModal(QDialog& dialog)
{
    if (modalRunner())
        return modalRunner()(dialog);
    return dialog.exec();
}

void Guarded(QWidget* parent, const std::function<void()>& body)
{
    try {
        body();
    } catch (const std::exception& e) {
        // Standard exceptions show their what() text, and anything else shows a fixed message.
        ShowMessage(parent, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowMessage(parent, QStringLiteral("Unexpected error."));
    }
}

} // namespace morvel
