// The program: the forms in their order, the start of the main window, and
// the event loop until the main window closes.

#include "app/dde_client.h"
#include "app/dde_server.h"
#include "app/main_window.h"
#include "app/program_icon.h"
#include "app/termination_signals.h"
#include "app/ui_hooks.h"
#include "components/widgets/share_map/share_map.h"
#include "components/widgets/controls/status_bar.h"
#include "crypto/registry.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Nothing thrown in an event handler may cross the event loop.
class TMorvelApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            morvel::ShowMessage(activeWindow(), QString::fromLocal8Bit(e.what()));
        } catch (...) {
            morvel::ShowMessage(activeWindow(), QStringLiteral("Unexpected error."));
        }
        return false;
    }
};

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

// A start-up message or prompt runs an event loop of its own before the main
// one: an end asked for there must end those loops and keep the main one
// from starting (it would wait for an end that was already asked for).
bool g_mainLoopRunning = false;
bool g_endRequested = false;

void endProgram()
{
    g_endRequested = true;
    QCoreApplication::exit(0);
}

// Runs Action once the main loop runs, or with InStartMessages already in a
// start-up message or prompt; never in the hand-over's own wait, which must
// see its answer.
void onceRunning(QObject* context, bool inStartMessages, const std::function<void()>& action, int delayMs = 0)
{
    QTimer::singleShot(delayMs, context, [context, inStartMessages, action] {
        if (g_mainLoopRunning || (inStartMessages && QApplication::activeModalWidget() != nullptr))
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
        std::printf("line=%s\n", form.Memo1()->Lines()[0].toLocal8Bit().constData());
    std::printf("visible=%d\n", form.isVisible() ? 1 : 0);
    std::fflush(stdout);
}

// Variables set by the tests only:
// MORVEL_EXIT_AFTER_START: report what the start showed and end (also from
// a start-up message or prompt that is open).
// MORVEL_CLOSE_AFTER_START: report, then close the window as its user would;
// again each time another start wakes the lingering instance (a DDE instance
// closes by itself).
// MORVEL_PRINT_MESSAGES: messages go to stdout as "message=TEXT", answered
// with OK (or Cancel where OK is not offered).
// MORVEL_END_ON_INPUT: report, then end as the user would when a line comes
// on stdin: "close" closes the window, "quit" runs File > Exit.
void installTestHooks(morvel::TForm1& form)
{
    morvel::TForm1* form1 = &form;
    if (qEnvironmentVariableIsSet("MORVEL_END_ON_INPUT")) {
        QTimer::singleShot(0, form1, [form1] { report(*form1); });
        auto* input = new QSocketNotifier(0, QSocketNotifier::Read, form1);
        QObject::connect(input, &QSocketNotifier::activated, form1, [form1, input] {
            char line[16] = {};
            const ssize_t n = ::read(0, line, sizeof line - 1);
            if (n <= 0)
                input->setEnabled(false);
            else if (std::string_view(line, static_cast<std::size_t>(n)).starts_with("quit"))
                form1->Exit1Click();
            else if (std::string_view(line, static_cast<std::size_t>(n)).starts_with("close"))
                form1->close();
        });
    }
    if (qEnvironmentVariableIsSet("MORVEL_PRINT_MESSAGES")) {
        morvel::SetMessageSink([](const QString& text, QMessageBox::StandardButtons buttons) {
            std::printf("message=%s\n", text.toLocal8Bit().constData());
            std::fflush(stdout);
            return buttons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::Cancel;
        });
    }
    if (qEnvironmentVariableIsSet("MORVEL_EXIT_AFTER_START")) {
        onceRunning(form1, true, [form1] {
            report(*form1);
            endProgram();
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

// The instance that took "-DDE" over serves the macro; it may need a moment
// to listen.
int sendAfterHandOver(const std::string& macro)
{
    constexpr int kTries = 50;
    constexpr int kPauseMs = 100;
    for (int i = 0; i < kTries; ++i) {
        if (const auto reply = morvel::SendDdeMacro(morvel::DdeServiceName(), morvel::kDdeTopic, macro))
            return morvel::PrintDdeReply(*reply);
        QThread::msleep(kPauseMs);
    }
    return morvel::PrintDdeReply("ERR No instance serves the DDE topic.");
}

} // namespace

int main(int argc, char** argv)
{
    morvel::DisableCoreDumps();
    TMorvelApplication app(argc, argv);
    morvel::TTerminationSignals endSignals;
    QApplication::setApplicationName(QStringLiteral("Morvel"));
    QApplication::setWindowIcon(morvel::ProgramIcon());
    morvel::EnsureRegistryStarted();

    const QStringList arguments = QCoreApplication::arguments().mid(1);
    // "-DDE MACRO" plays the shell's part: a serving instance runs the macro;
    // without one, this start serves and runs it itself.
    const std::optional<std::string> ownMacro = morvel::DdeMacroOfArguments(arguments);
    if (ownMacro) {
        if (const auto reply = morvel::SendDdeMacro(morvel::DdeServiceName(), morvel::kDdeTopic, *ownMacro))
            return morvel::PrintDdeReply(*reply);
    }

    morvel::TForm1* form1 = morvel::CreateApplicationForms();
    // As Quit, without the linger: the settings are saved by the last
    // instance and the password block goes with it when the window is gone.
    // Connected before the start, whose messages and prompts run event loops.
    QObject::connect(&endSignals, &morvel::TTerminationSignals::Received, form1, [form1] {
        form1->Timer2Timer(false);
        endProgram();
    });
    installTestHooks(*form1);
    morvel::Guarded(form1, [form1, &arguments] { form1->FormCreate(arguments); });
    if (form1->HandedOver()) {
        delete form1;
        return ownMacro ? sendAfterHandOver(*ownMacro) : 0;
    }
    if (g_endRequested) {
        delete form1;
        return 0;
    }
    if (!form1->DdeMode())
        form1->show();

    int ownMacroResult = 0;
    if (ownMacro) {
        form1->ExecuteOwnMacro(
            *ownMacro, [&ownMacroResult](const std::string& reply) { ownMacroResult = morvel::PrintDdeReply(reply); });
    }

    g_mainLoopRunning = true;
    const int result = app.exec();
    delete form1;
    return result != 0 ? result : ownMacroResult;
}
