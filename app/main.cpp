// The program: the forms in their order, the start of the main window, and
// the event loop until the main window closes.

#include "app/main_window.h"
#include "app/program_icon.h"
#include "app/ui_hooks.h"
#include "components/status_bar.h"
#include "crypto/registry.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <exception>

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

// MORVEL_EXIT_AFTER_START (set by the tests only): report what the start
// showed and end.
void reportAndQuit(morvel::TForm1& form)
{
    std::printf("caption=%s\n", form.windowTitle().toLocal8Bit().constData());
    QStringList panels;
    for (int i = 0; i < 5; ++i)
        panels << form.StatusText(i);
    std::printf("status=%s\n", panels.join(QLatin1Char('|')).toLocal8Bit().constData());
    std::printf("pane=%s\n", paneName(form.ShownPane()));
    if (form.ShownPane() == morvel::TForm1::TPane::Text)
        std::printf("line=%s\n", form.Memo1()->Lines()[0].toLocal8Bit().constData());
    std::fflush(stdout);
    QCoreApplication::quit();
}

} // namespace

int main(int argc, char** argv)
{
    TMorvelApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morvel"));
    QApplication::setWindowIcon(morvel::ProgramIcon());
    morvel::EnsureRegistryStarted();

    morvel::TForm1* form1 = morvel::CreateApplicationForms();
    morvel::Guarded(form1, [form1] { form1->FormCreate(QCoreApplication::arguments().mid(1)); });
    if (form1->HandedOver()) {
        delete form1;
        return 0;
    }
    if (!form1->DdeMode())
        form1->show();
    if (qEnvironmentVariableIsSet("MORVEL_EXIT_AFTER_START"))
        QTimer::singleShot(0, form1, [form1] { reportAndQuit(*form1); });

    const int result = app.exec();
    delete form1;
    return result;
}
