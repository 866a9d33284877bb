// The image pane: the picture fitted to the window, its place, the name
// labels, full screen and the status bar toggle.

#include "app/encrypted_names.h"
#include "htmlview/widget/page_viewer.h"
#include "app/main_window.h"
#include "components/widgets/encoding/qt_file_names.h"
#include "components/widgets/form_ex/form_ex.h"
#include "components/widgets/controls/status_bar.h"
#include "imaging/resample.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>

namespace morvel {

bool TForm1::FullScreenOn() const
{
    return formEx1_->FullScreen();
}

// zoomedBitmap_ and shownSize_ are kept in step with the label, so resamplePicture can tell when
// the requested view is already shown.
void TForm1::showZoomed(const QImage& image)
{
    zoomedBitmap_ = image;
    image1_->setPixmap(QPixmap::fromImage(image));
    image1_->resize(image.size());
    shownSize_ = image.size();
}

// False when the filter failed and the previous picture stays.
bool TForm1::resamplePicture(int width, int height, int filterRow, bool enlarging)
{
    // An out-of-range filter index falls back to row 0.
    if (filterRow < 0 || filterRow >= static_cast<int>(ResamplingFilterTable.size()))
        filterRow = 0;
    // Returns early when the same filter already produced a picture of this size, which spares a
    // new resample on every resize event.
    if (zoomedFilterRow_ == filterRow && shownSize_ == QSize(width, height))
        return true; // already shown like this
    auto resample = [&](int row) {
        // The resampler reads a copy, so originalBitmap_ is never touched by it.
        QImage source = originalBitmap_;
        QImage target(width, height, QImage::Format_RGB32);
        // Any pixel the filter does not write stays black.
        target.fill(Qt::black);
        const ResamplingFilter& filter = ResamplingFilterTable[static_cast<std::size_t>(row)];
        ResampleBitmap(source, target, filter.kernel, filter.support);
        return target;
    };
    QImage zoomed;
    // When shrinking fails, false is returned and the old picture stays shown. When enlarging
    // fails, row 0 is tried. If row 0 also throws, the exception leaves this method and FormResize
    // catches it.
    try {
        zoomed = resample(filterRow);
    } catch (...) {
        if (!enlarging)
            return false;
        zoomed = resample(0); // the fast mode needs no kernel
    }
    showZoomed(zoomed);
    zoomedFilterRow_ = filterRow;
    return true;
}

void TForm1::placePicture(int left, int top)
{
    image1_->move(left, top);
    const QSize area = pictureArea_->size();
    // The canvas is at least as large as the visible area and large enough to hold the picture
    // from its offset, so the scroll area can reach all of it. For example, an 800x600 area with a
    // 1000x500 picture at 0,50 gives a 1000x600 canvas.
    canvas_->resize(std::max(area.width(), left + image1_->width()), std::max(area.height(), top + image1_->height()));
}

void TForm1::FormResize()
{
    // The flag stops re-entry: the resize() call further down makes pictureArea_ send a Resize
    // event, and eventFilter would call this method again.
    if (inFormResize_ || !ShowsPicture())
        return;
    inFormResize_ = true;
    try {
        const bool statusVisible = statusBar_->isVisibleTo(this);
        const TPictureMargins margins = PictureMargins(statusVisible, FullScreenOn());
        // The designed form is the picture area plus the designed margins.
        TZoomRequest request;
        request.pictureWidth = originalBitmap_.width();
        request.pictureHeight = originalBitmap_.height();
        request.formWidth = pictureArea_->width() + margins.width;
        request.formHeight = pictureArea_->height() + margins.height;
        request.margins = margins;
        request.options = {Options().AutoSize, Options().ZoomInToFit, Options().ZoomOutToFit};
        request.maximized = isMaximized() || isFullScreen();
        const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        const QSize screenSize =
            screen ? screen->availableGeometry().size() : QSize(request.formWidth, request.formHeight);
        // The real window's own frame counts against the screen as well.
        const QSize decoration = frameGeometry().size() - pictureArea_->size();
        // The screen is translated into the same designed-form terms as formWidth. For example, a
        // screen 1920 wide with a 16 pixel frame and margins 20 wide gives 1920 - 16 + 20 = 1924.
        request.screenWidth = screenSize.width() - decoration.width() + margins.width;
        request.screenHeight = screenSize.height() - decoration.height() + margins.height;

        const TZoomPlan plan = PlanZoom(request);
        // Without scaling, the original picture replaces a zoomed copy only when a different size
        // is shown.
        if (plan.scale)
            resamplePicture(plan.zoomedWidth, plan.zoomedHeight, Options().ResampleFilterIndex, plan.enlarging);
        else if (shownSize_ != originalBitmap_.size() && !originalBitmap_.isNull())
            showZoomed(originalBitmap_);

        if (plan.resizeForm) {
            const QSize area(plan.areaWidth, plan.areaHeight);
            // The window grows or shrinks by the gap between the planned area and the current one,
            // so the frame and bars keep their size. For example, going from 800x600 to 1000x700
            // adds 200 by 100 to the window.
            resize(size() + (area - pictureArea_->size()));
        }

        const int w = originalBitmap_.width();
        const int h = originalBitmap_.height();
        const int zw = zoomedBitmap_.width();
        const int zh = zoomedBitmap_.height();
        menus_.info1->setText(ToQtFileName(ZoomInfoCaption(ExtractFileName(core_.CurrentFile()), w, h, zw, zh)));
        SetStatus(std::nullopt, QString::fromStdString(ZoomStatusText(w, h, zw, zh)));

        int left = 0;
        int top = 0;
        // PicturePlace writes the picture's offset into left and top.
        PicturePlace(plan.areaWidth, plan.areaHeight, zw, zh, left, top);
        placePicture(left, top);
        // The labels are placed again from the text they already show, because the area may have
        // changed size.
        UpdateNameLabels(FromQtFileName(nameLabels_[0]->text()), FromQtFileName(nameLabels_[1]->text()),
                         FromQtFileName(nameLabels_[2]->text()));
        image1_->update();
    } catch (...) {
        // The previous picture stays on screen.
    }
    // The flag is cleared after the catch, so a failed resize still lets the next one run.
    inFormResize_ = false;
}

void TForm1::UpdateNameLabels(const std::string& previous, const std::string& current, const std::string& next)
{
    // With no picture, every label is hidden, emptied and moved back to x 0 at its current height.
    if (!ShowsPicture()) {
        for (QLabel* label : nameLabels_) {
            label->hide();
            label->clear();
            label->move(0, label->y());
        }
        return;
    }
    // Index 1 shows the current file, and indexes 0 and 2 show the previous and next files,
    // matching the names array below.
    nameLabels_[1]->setVisible(Options().ShowImageName);
    nameLabels_[0]->setVisible(Options().ShowImageNextName);
    nameLabels_[2]->setVisible(Options().ShowImageNextName);
    const std::array<const std::string*, 3> names{&previous, &current, &next};
    for (std::size_t i = 0; i < nameLabels_.size(); ++i) {
        nameLabels_[i]->setText(ToQtFileName(NameLabelText(*names[i])));
        nameLabels_[i]->adjustSize();
    }
    const bool statusVisible = statusBar_->isVisibleTo(this);
    const TPictureMargins margins = PictureMargins(statusVisible, FullScreenOn());
    const TNameLabelPlaces places =
        PlaceNameLabels(pictureArea_->width() + margins.width, pictureArea_->height() + margins.height, statusVisible,
                        nameLabels_[1]->width(), nameLabels_[2]->width());
    // The designed places count from the form's foot; a scroll bar or a
    // status bar taller than designed must not cover them.
    const QWidget* sight = pictureArea_->viewport();
    // For example, a designed top of 580 in a 560 pixel high viewport with a 20 pixel label gives
    // 540. A negative result becomes 0.
    const int top = std::max(0, std::min(places.top, sight->height() - nameLabels_[1]->height()));
    const int nextLeft = std::max(0, std::min(places.nextLeft, sight->width() - nameLabels_[2]->width()));
    nameLabels_[0]->move(places.previousLeft, top);
    nameLabels_[1]->move(places.currentLeft, top);
    nameLabels_[2]->move(nextLeft, top);
    // Raising the labels keeps them above the picture label and the canvas.
    for (QLabel* label : nameLabels_)
        label->raise();
}

void TForm1::Fullscreen1Click()
{
    const bool on = menus_.fullscreen1->isChecked();
    // Full screen hides the menu bar and the status bar. Leaving it shows both again, whatever
    // Hide Status was set to.
    menuBar()->setVisible(!on);
    statusBar_->setVisible(!on);
    formEx1_->SetFullScreen(on);
}

void TForm1::HideStatus1Click()
{
    statusBar_->setVisible(!menus_.hideStatus1->isChecked());
    // The status bar changes the margins, so the picture is fitted again.
    FormResize();
}

void TForm1::FormMouseMove(QObject* watched, const QPoint& globalPosition)
{
    if (!FullScreenOn())
        return;
    // Moves over the picture are ignored while its top lies more than 8 pixels below the form's
    // top. Only a picture that reaches the top edge passes these moves on.
    if (watched == image1_ && image1_->mapTo(this, QPoint(0, 0)).y() > 8)
        return;
    // The pointer within the top 14 pixels of the form shows the menu bar, and moving it lower
    // hides the bar again.
    if (mapFromGlobal(globalPosition).y() <= 14)
        menuBar()->show();
    else if (menuBar()->isVisible())
        menuBar()->hide();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == pictureArea_) {
        // Without a picture, FormResize returns at once, and the canvas simply fills the area.
        FormResize();
        if (!ShowsPicture())
            canvas_->resize(pictureArea_->size());
    } else if (event->type() == QEvent::Resize && watched == pictureArea_->viewport() && !inFormResize_) {
        // A scroll bar came or went: the labels stay in sight above it.
        UpdateNameLabels(FromQtFileName(nameLabels_[0]->text()), FromQtFileName(nameLabels_[1]->text()),
                         FromQtFileName(nameLabels_[2]->text()));
    } else if (event->type() == QEvent::MouseMove &&
               (watched == client_ || watched == canvas_ || watched == image1_ || watched == pageViewer1_)) {
        FormMouseMove(watched, static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    }
    // Every event is passed on, so the watched widgets still handle their own resizes and moves.
    return QMainWindow::eventFilter(watched, event);
}

} // namespace morvel
