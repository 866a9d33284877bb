// The form extension's title, outline and title bar.

#include "components/widgets/form_ex.h"

#include <QGuiApplication>
#include <QPolygon>
#include <QRegion>
#include <QWidget>

#include <algorithm>

namespace morvel {

void TFormEx::SetCaptionScroll(bool enabled, const TCaptionScroll& scroll)
{
    captionScroll_ = scroll;
    // The timer period is set even when scrolling is being turned off, and it never drops below 1
    // ms.
    captionTimer_.setInterval(std::max(scroll.Interval, 1));
    if (!enabled) {
        // The saved title and application name are restored only when scrolling was running, so
        // turning it off twice leaves the current title alone.
        if (captionTimer_.isActive()) {
            captionTimer_.stop();
            form_->setWindowTitle(savedTitle_);
            QGuiApplication::setApplicationDisplayName(savedApplicationName_);
        }
        return;
    }
    form_->setWindowTitle(scroll.Caption);
    if (scroll.IsMainWindow)
        QGuiApplication::setApplicationDisplayName(scroll.Caption);
    // Positions are 1-based indexes into Caption + Space.
    captionPosition_ = 1;
    captionTimer_.start();
}

void TFormEx::StepCaptionScroll()
{
    const QString text = captionScroll_.Caption + captionScroll_.Space;
    if (text.isEmpty())
        return;
    const int length = static_cast<int>(text.size());
    // Clamping keeps the position valid after Caption or Space has become shorter. For example,
    // Caption "abc" with Space " " gives "abc " of length 4. Position 2 shows "bc a", and
    // scrolling left then moves to 3, wrapping from 4 back to 1.
    captionPosition_ = std::clamp(captionPosition_, 1, length);
    const QString shown = text.mid(captionPosition_ - 1) + text.left(captionPosition_ - 1);
    form_->setWindowTitle(shown);
    if (captionScroll_.IsMainWindow)
        QGuiApplication::setApplicationDisplayName(shown);
    if (captionScroll_.Direction == TScrollDirection::dLeft)
        captionPosition_ = captionPosition_ >= length ? 1 : captionPosition_ + 1;
    else
        captionPosition_ = captionPosition_ <= 1 ? length : captionPosition_ - 1;
}

void TFormEx::SetShape(const QStringList& lines)
{
    QPolygon outline;
    for (const QString& line : lines) {
        const QStringList parts = line.split(QLatin1Char(','));
        // A line needs at least an "x,y" pair; extra fields are ignored, and a line with a
        // non-number is skipped. Each accepted point is shifted one pixel right and one pixel
        // down.
        if (parts.size() < 2)
            continue;
        bool xOk = false;
        bool yOk = false;
        const int x = parts[0].trimmed().toInt(&xOk);
        const int y = parts[1].trimmed().toInt(&yOk);
        if (xOk && yOk)
            outline << QPoint(x + 1, y + 1);
    }
    // Fewer than three usable points cannot enclose an area, so the mask is removed instead.
    if (outline.size() < 3)
        form_->clearMask();
    else
        form_->setMask(QRegion(outline, Qt::WindingFill));
}

void TFormEx::SetShowTitleBar(bool show)
{
    if (show == showTitleBar_)
        return;
    showTitleBar_ = show;
    const bool visible = form_->isVisible();
    // In Qt, changing window flags hides a shown widget, so a form that was visible is shown
    // again.
    form_->setWindowFlag(Qt::FramelessWindowHint, !show);
    if (visible)
        form_->show();
}

} // namespace morvel
