// The variables the test suites start the program with, and what the
// program reports for them on stdout.

#include "app/test_hooks.h"

#include "app/core/cancellable_stream.h"
#include "app/window/main_window.h"
#include "app/dialogs/password_dialog.h"
#include "app/instances/program_loop.h"
#include "app/window/text_pane.h"
#include "app/dialogs/ui_hooks.h"
#include "components/widgets/share_map/share_map.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMetaEnum>
#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string_view>
#include <thread>

namespace {

const char* paneName(morvel::TForm1::TPane pane)
{
    switch (pane) {
    case morvel::TForm1::TPane::Picture:
        return "picture";
    case morvel::TForm1::TPane::Html:
        return "html";
    case morvel::TForm1::TPane::Pdf:
        return "pdf";
    case morvel::TForm1::TPane::Text:
        return "text";
    case morvel::TForm1::TPane::None:
        break;
    }
    return "none";
}

// Runs Action once the main loop runs, or with InStartMessages already in a
// start-up message or prompt; never in the hand-over's own wait, which must
// see its answer.
void onceRunning(QObject* context, bool inStartMessages, const std::function<void()>& action, int delayMs = 0)
{
    QTimer::singleShot(delayMs, context, [context, inStartMessages, action] {
        if (morvel::MainLoopRunning() || (inStartMessages && QApplication::activeModalWidget() != nullptr))
            action();
        else
            onceRunning(context, inStartMessages, action, 10);
    });
}

// What the window shows, for the tests' start variables below.
void report(morvel::TForm1& form)
{
    std::printf("caption=%s\n", form.windowTitle().toLocal8Bit().constData());
    QStringList panels;
    for (int i = 0; i < 5; ++i)
        panels << form.StatusText(i);
    std::printf("status=%s\n", panels.join(QLatin1Char('|')).toLocal8Bit().constData());
    std::printf("pane=%s\n", paneName(form.ShownPane()));
    if (form.ShownPane() == morvel::TForm1::TPane::Text)
        std::printf("line=%s\n", form.Memo1()->Line(0).toLocal8Bit().constData());
    std::printf("visible=%d\n", form.isVisible() ? 1 : 0);
    std::fflush(stdout);
}

} // namespace

// Variables set by the tests only:
// MORVEL_EXIT_AFTER_START: report what the start showed and end (also from
// a start-up message or prompt that is open).
// MORVEL_CLOSE_AFTER_START: report, then close the window as its user would;
// again each time another start wakes the lingering instance (a DDE instance
// closes by itself).
// MORVEL_PRINT_MESSAGES: messages go to stdout as "message=TEXT", answered
// with OK (else Retry, "Try again", else Cancel, whichever is offered first);
// a question that offers a button MORVEL_QUESTION_ANSWER names ("YesToAll",
// or several: "YesToAll|Ignore") is answered with it.
// MORVEL_QUESTION_HOLD: such a question, once said, waits until the file
// this variable names exists before it is answered, as a user who has not
// yet read it.
// MORVEL_PASSWORD_ANSWERS: the password prompts go to stdout as
// "prompt=CAPTION|FILE" and are answered with the lines of the variable in
// turn (none when it is empty), then cancelled.
// MORVEL_END_ON_INPUT: report, then end as the user would when a line comes
// on stdin: "close" closes the window, "quit" runs File > Exit; "space" and
// "backspace" are those keys released in the window, and report again.
// MORVEL_HOLD_PICTURE_DECODE: a picture's decode says "decoding=held" and
// waits until it is abandoned, as a decode far longer than the test would.
void morvel::InstallTestHooks(morvel::TForm1& form)
{
    morvel::TForm1* form1 = &form;
    if (qEnvironmentVariableIsSet("MORVEL_HOLD_PICTURE_DECODE")) {
        form1->Core().Picture().SetDecodeGate([](const morvel::TCancellableStream& stream) {
            std::printf("decoding=held\n");
            std::fflush(stdout);
            while (!stream.Cancelled())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        });
    }
    if (qEnvironmentVariableIsSet("MORVEL_END_ON_INPUT")) {
        // Not from a wait of the start (a view's decryption turns the loop).
        onceRunning(form1, false, [form1] { report(*form1); });
        auto* input = new QSocketNotifier(0, QSocketNotifier::Read, form1);
        QObject::connect(input, &QSocketNotifier::activated, form1, [form1, input] {
            char line[16] = {};
            const ssize_t n = ::read(0, line, sizeof line - 1);
            if (n <= 0) {
                input->setEnabled(false);
                return;
            }
            const std::string_view said(line, static_cast<std::size_t>(n));
            if (said.starts_with("quit")) {
                form1->Exit1Click();
            } else if (said.starts_with("close")) {
                form1->close();
            } else if (said.starts_with("space") || said.starts_with("backspace")) {
                form1->FormKeyUp(said.starts_with("space") ? Qt::Key_Space : Qt::Key_Backspace);
                report(*form1);
            }
        });
    }
    if (qEnvironmentVariableIsSet("MORVEL_PRINT_MESSAGES")) {
        const QByteArray names = qgetenv("MORVEL_QUESTION_ANSWER");
        bool known = false;
        const QMessageBox::StandardButtons given(
            QMetaEnum::fromType<QMessageBox::StandardButtons>().keysToValue(names.constData(), &known));
        const QByteArray hold = qgetenv("MORVEL_QUESTION_HOLD");
        morvel::SetMessageSink([given = known ? given : QMessageBox::StandardButtons(),
                                hold](const QString& text, QMessageBox::StandardButtons buttons) {
            std::printf("message=%s\n", text.toLocal8Bit().constData());
            std::fflush(stdout);
            // The lowest of the buttons named that the question offers.
            if (const int chosen = (buttons & given).toInt()) {
                while (!hold.isEmpty() && ::access(hold.constData(), F_OK) != 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                return static_cast<QMessageBox::StandardButton>(chosen & -chosen);
            }
            for (const QMessageBox::StandardButton button : {QMessageBox::Ok, QMessageBox::Retry})
                if (buttons.testFlag(button))
                    return button;
            return QMessageBox::Cancel;
        });
    }
    if (qEnvironmentVariableIsSet("MORVEL_PASSWORD_ANSWERS")) {
        const QString given = qEnvironmentVariable("MORVEL_PASSWORD_ANSWERS");
        auto answers = std::make_shared<QStringList>(given.isEmpty() ? QStringList() : given.split(QLatin1Char('\n')));
        morvel::SetModalRunner([answers](QDialog& dialog) {
            auto* prompt = qobject_cast<morvel::TPasswordDlg*>(&dialog);
            if (!prompt)
                return dialog.exec();
            std::printf("prompt=%s|%s\n", prompt->windowTitle().toLocal8Bit().constData(),
                        prompt->FileLabel->isHidden() ? "" : prompt->FileLabel->text().toLocal8Bit().constData());
            std::fflush(stdout);
            if (answers->isEmpty())
                return static_cast<int>(QDialog::Rejected);
            prompt->Password->setText(answers->takeFirst());
            return static_cast<int>(QDialog::Accepted);
        });
    }
    if (qEnvironmentVariableIsSet("MORVEL_EXIT_AFTER_START")) {
        onceRunning(form1, true, [form1] {
            report(*form1);
            morvel::EndProgram();
        });
    } else if (qEnvironmentVariableIsSet("MORVEL_CLOSE_AFTER_START")) {
        onceRunning(form1, false, [form1] {
            report(*form1);
            form1->close();
        });
        QObject::connect(form1, &morvel::TForm1::Woken, form1, [form1] {
            report(*form1);
            if (form1->DdeMode())
                return;
            // Not before the start that woke it has gone, as with a user.
            auto* wait = new QTimer(form1);
            QObject::connect(wait, &QTimer::timeout, form1, [form1, wait] {
                if (form1->ShareMap1()->InstanceCount() > 1)
                    return;
                wait->deleteLater();
                form1->close();
            });
            wait->start(20);
        });
    }
}
