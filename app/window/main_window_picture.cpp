// The window around the image pane: the bars it tells the pane about, the
// size and texts the pane asks for, full screen and the status bar toggle.

#include "app/window/main_window.h"
#include "app/window/picture_pane.h"
#include "components/widgets/controls/status_bar.h"
#include "components/widgets/form_ex/form_ex.h"
#include "htmlview/widget/page_viewer.h"

#include <QEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>

namespace morvel {

void TForm1::createPicturePane()
{
    // The frame is read afresh on each call, so the pane always sees the status bar's current
    // visibility and the full-screen state.
    const auto frame = [this] { return TPaneFrame{statusBar_->isVisibleTo(this), FullScreenOn()}; };
    picturePane_ = new TPicturePane(core_, frame, client_);
    picturePane_->WatchMouse(this);
    connect(picturePane_, &TPicturePane::AreaWanted, this,
            [this](QSize area) { resize(size() + (area - picturePane_->size())); });
    connect(picturePane_, &TPicturePane::Described, this, [this](const QString& info, const QString& status) {
        menus_.info1->setText(info);
        SetStatus(std::nullopt, status);
    });
}

bool TForm1::FullScreenOn() const
{
    return formEx1_->FullScreen();
}

void TForm1::FormResize()
{
    picturePane_->Fit();
}

void TForm1::UpdateNameLabels(const std::string& previous, const std::string& current, const std::string& next)
{
    picturePane_->UpdateNameLabels(previous, current, next);
}

void TForm1::Fullscreen1Click()
{
    // The item's checked state is read after it has toggled; while it is on, the menu bar and the
    // status bar are hidden.
    const bool on = menus_.fullscreen1->isChecked();
    menuBar()->setVisible(!on);
    statusBar_->setVisible(!on);
    formEx1_->SetFullScreen(on);
}

void TForm1::HideStatus1Click()
{
    statusBar_->setVisible(!menus_.hideStatus1->isChecked());
    // The picture is fitted again to the client area the status bar left or took.
    FormResize();
}

void TForm1::FormMouseMove(QObject* watched, const QPoint& globalPosition)
{
    // The menu bar only pops up in full screen.
    if (!FullScreenOn())
        return;
    QLabel* image = picturePane_->Image1();
    // Moves over an image whose top sits more than 8 pixels below the window's top are ignored.
    if (watched == image && image->mapTo(this, QPoint(0, 0)).y() > 8)
        return;
    // The pointer within 14 pixels of the top shows the menu bar; anywhere lower hides it.
    if (mapFromGlobal(globalPosition).y() <= 14)
        menuBar()->show();
    else if (menuBar()->isVisible())
        menuBar()->hide();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // Mouse moves over the client area, over the page viewer or inside the picture pane reach
    // FormMouseMove; the event still goes on to the base filter.
    if (event->type() == QEvent::MouseMove &&
        (watched == client_ || watched == pageViewer1_ || picturePane_->isAncestorOf(qobject_cast<QWidget*>(watched))))
        FormMouseMove(watched, static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    return QMainWindow::eventFilter(watched, event);
}

} // namespace morvel
