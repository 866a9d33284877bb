// The program: the forms in their order, the start of the main window, and
// the event loop until the main window closes.

#include "app/window/application_forms.h"
#include "app/instances/dde_client.h"
#include "app/instances/dde_server.h"
#include "app/window/main_window.h"
#include "app/dialogs/program_icon.h"
#include "app/instances/program_loop.h"
#include "app/instances/termination_signals.h"
#ifdef MORVEL_TEST_HOOKS
#include "app/test_hooks.h"
#endif
#include "app/dialogs/ui_hooks.h"
#include "components/base/char_tables.h"
#include "components/widgets/share_map/share_map.h"
#include "components/widgets/controls/status_bar.h"
#include "components/widgets/encoding/qt_file_names.h"
#include "crypto/registry.h"

#include <QApplication>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>
#include <exception>
#include <functional>
#include <optional>
#include <string>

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

// The arguments Qt left (it takes its own out of argv). They are file names,
// so bytes: a name that is no valid UTF-8 keeps its bytes, where Qt's own
// list would make them replacement characters and name no file.
QStringList fileNameArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(morvel::ToQtFileName(argv[i]));
    return arguments;
}

} // namespace

int main(int argc, char** argv)
{
    morvel::DisableCoreDumps();
    morvel::ZeroBlockOnFatalSignals();
    TMorvelApplication app(argc, argv);
    // The toolkit draws and converts big pictures on the threads of this
    // pool, and the window waits for them: a thread that cannot start there
    // would hold it for good. Their stacks take the system's default for an
    // unlimited stack, not a size the stack limit sets (a large limit, with
    // little address space left, leaves no room for one).
    QThreadPool::globalInstance()->setStackSize(2 * 1024 * 1024);
    morvel::TTerminationSignals endSignals;
    QApplication::setApplicationName(QStringLiteral("Morvel"));
    QApplication::setWindowIcon(morvel::ProgramIcon());
    morvel::EnsureRegistryStarted();
    // The character tables follow the user's locale, which Qt has set by now.
    morvel::CharTables();

    const QStringList arguments = fileNameArguments(argc, argv);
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
        morvel::EndProgram();
    });
#ifdef MORVEL_TEST_HOOKS
    morvel::InstallTestHooks(*form1);
#endif
    morvel::Guarded(form1, [form1, &arguments] { form1->FormCreate(arguments); });
    if (form1->HandedOver()) {
        delete form1;
        return ownMacro ? sendAfterHandOver(*ownMacro) : 0;
    }
    if (morvel::EndRequested()) {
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

    morvel::SetMainLoopRunning();
    const int result = app.exec();
    delete form1;
    return result != 0 ? result : ownMacroResult;
}
