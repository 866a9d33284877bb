// Instances share the password through the shared map, and the last one
// lingers hidden after its window was closed, so that the next start (say,
// from the shell with a file) hands its argument over instead of asking for
// the password again. A "-DDE" start or hand-over serves macros hidden.

#include "app/window/main_window.h"
#include "app/core/settings.h"
#include "app/dialogs/ui_hooks.h"
#include "components/widgets/share_map/share_map.h"

#include <QAction>
#include <QApplication>
#include <QPointer>

namespace morvel {

void TForm1::connectInstanceEvents()
{
    // The map meets its errors inside an event, which may be a paint: the box
    // waits until that event is done.
    connect(shareMap1_, &TShareMap::OnError, this, [this](const EShareMap& error) {
        const auto show = [window = QPointer<QWidget>(this), text = QString::fromLatin1(error.what())] {
            QMessageBox::critical(window.data(), QCoreApplication::applicationName(), text);
        };
        QMetaObject::invokeMethod(qApp, show, Qt::QueuedConnection);
    });
    connect(shareMap1_, &TShareMap::OnUpdate, this, [this] { Guarded(this, [this] { ShareMap1Update(); }); });
    linger_ = new TLinger(
        *this, *formPlacement1_, *sharedValues_,
        {[this] { return settings_ != nullptr; },
         [this] { settings_->SaveAlgorithms(HashManager1(), CipherManager1(), Options().ResampleFilterIndex); },
         [this] { clearPanesBut(TPane::None); },
         [this] {
             if (FullScreenOn()) {
                 menus_.fullscreen1->setChecked(false);
                 Fullscreen1Click();
             }
         },
         [this](const THandedOver& offer) { dde_->Woken(offer.Dde); },
         [this](const THandedOver& offer) { showHandedOver(offer); }});
    dde_ = new TDdeService(*this, core_, *jobs_, *linger_, [this](const std::string& caption, const std::string& file) {
        return AskForPW(QString::fromStdString(caption), file);
    });
    connect(&linger_->Timer(), &QTimer::timeout, this, [this] { Guarded(this, [this] { Timer2Timer(true); }); });
    connect(&dde_->IdleTimer(), &QTimer::timeout, this, [this] { Guarded(this, [this] { DDETimerTimer(); }); });
}

void TForm1::FormCloseQuery(bool& canClose)
{
    canClose = linger_->CloseQuery();
}

void TForm1::Timer2Timer(bool fired)
{
    linger_->End(fired);
}

void TForm1::ShareMap1Update()
{
    linger_->ValuesChanged();
}

void TForm1::showHandedOver(const THandedOver& offer)
{
    if (offer.View) {
        ViewFile(offer.Argument);
        FillFileList(offer.Argument);
    } else if (!offer.Dde && !core_.CurrentFile().empty()) {
        ViewFile(core_.CurrentFile());
    }
    emit Woken();
}

void TForm1::ExecuteOwnMacro(const std::string& macro, std::function<void(const std::string& reply)> done)
{
    dde_->Submit(macro, std::move(done));
}

std::optional<std::string> TForm1::SystemExecuteMacro(const std::vector<std::string>& msg)
{
    return dde_->Execute(msg);
}

std::string TForm1::RunDdeCommand(const std::vector<std::string>& msg)
{
    return dde_->Run(msg);
}

void TForm1::DDETimerTimer()
{
    dde_->IdleOver();
}

} // namespace morvel
