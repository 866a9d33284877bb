// The form extension's appearance: full screen, title and title bar,
// outline, cursor, cover, the running caption and the animated icon.

#include "components/widgets/form_ex/form_ex_properties.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>
#include <QPolygon>
#include <QRegion>
#include <QWidget>

#include <algorithm>

namespace morvel {

namespace {

// The starting tick for both the caption run and the animated icon.
constexpr int kDefaultInterval = 200; // milliseconds

} // namespace

// ---- appearance

TAppearance::TAppearance(QWidget& form) : form_(form), animatedIcon_(form), captionScroll_(form)
{}

void TAppearance::SetFullScreen(bool on)
{
    // Without this guard, a second call with on would overwrite the saved flags, state and
    // geometry with the full-screen ones.
    if (on == fullScreen_)
        return;
    fullScreen_ = on;
    const bool visible = form_.isVisible();
    if (on) {
        savedFlags_ = form_.windowFlags();
        savedState_ = form_.windowState();
        // normalGeometry keeps the size a maximized window returns to; when it is not valid, the
        // current geometry is used.
        savedGeometry_ = form_.normalGeometry().isValid() ? form_.normalGeometry() : form_.geometry();
        // Minimized is dropped so full screen shows the window; other state bits, such as
        // maximized, stay set.
        form_.setWindowState((savedState_ & ~Qt::WindowMinimized) | Qt::WindowFullScreen);
    } else {
        // Flags go back first, since setting them hides the window; comparing first avoids that
        // when they did not change.
        if (form_.windowFlags() != savedFlags_)
            form_.setWindowFlags(savedFlags_);
        // Leaving every state before setGeometry makes the saved geometry the normal one, and a
        // saved maximized state then applies on top of it.
        form_.setWindowState(Qt::WindowNoState);
        form_.setGeometry(savedGeometry_);
        form_.setWindowState(savedState_);
    }
    // Shows again a window that the flag change hid, but only if it was visible before.
    if (visible)
        form_.show();
    form_.update();
}

void TAppearance::SetAcceptFiles(bool accept)
{
    acceptFiles_ = accept;
    // Without accepting drops the form gets no drag events, so the filter would never see them.
    form_.setAcceptDrops(accept);
}

void TAppearance::SetCover(const TCover& cover)
{
    cover_ = cover;
    // The cover is built once, for the size the form has now.
    coverBitmap_ = BuildCover(cover_, form_.size());
    form_.update();
}

void TAppearance::SetCursor(const QString& fileName)
{
    cursorFile_ = fileName;
    // An empty name and a file QPixmap cannot load both end in the default cursor.
    const QPixmap picture = fileName.isEmpty() ? QPixmap() : QPixmap(fileName);
    if (picture.isNull())
        form_.unsetCursor();
    else
        form_.setCursor(QCursor(picture));
}

void TAppearance::SetShape(const QStringList& lines)
{
    shape_ = lines;
    QPolygon outline;
    for (const QString& line : lines) {
        const QStringList parts = line.split(QLatin1Char(','));
        // Fields after the second are ignored: "3,4,9" gives the point (4, 5).
        if (parts.size() < 2)
            continue;
        bool xOk = false;
        bool yOk = false;
        const int x = parts[0].trimmed().toInt(&xOk);
        const int y = parts[1].trimmed().toInt(&yOk);
        if (xOk && yOk)
            outline << QPoint(x + 1, y + 1);
    }
    // Fewer than three valid points cannot enclose an area, so the mask is removed and the whole
    // window shows.
    if (outline.size() < 3)
        form_.clearMask();
    else
        form_.setMask(QRegion(outline, Qt::WindingFill));
}

void TAppearance::SetShowTitleBar(bool show)
{
    if (show == showTitleBar_)
        return;
    showTitleBar_ = show;
    const bool visible = form_.isVisible();
    // Changing the frameless flag hides a visible window, hence the show after it.
    form_.setWindowFlag(Qt::FramelessWindowHint, !show);
    if (visible)
        form_.show();
}

// ---- caption scroll

TCaptionScroll::TCaptionScroll(QWidget& form)
    : form_(form), caption_(form.windowTitle()), savedTitle_(form.windowTitle()),
      savedApplicationName_(QGuiApplication::applicationDisplayName())
{
    // The titles saved in the initializer are what SetEnabled(false) puts back; the timer calls
    // Step once per interval.
    timer_.setInterval(kDefaultInterval);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Step(); });
}

void TCaptionScroll::SetCaption(const QString& caption)
{
    caption_ = caption;
    // The visible title changes here only when it is empty; a running scroll picks up the new
    // caption at its next tick.
    if (form_.windowTitle().isEmpty())
        form_.setWindowTitle(caption);
    if (IsMainWindow)
        QGuiApplication::setApplicationDisplayName(caption);
    position_ = 1;
}

void TCaptionScroll::SetEnabled(bool enabled)
{
    if (!enabled) {
        // Titles are restored only when the run was active, so disabling twice, or before ever
        // enabling, leaves alone any title set since.
        if (timer_.isActive()) {
            timer_.stop();
            form_.setWindowTitle(savedTitle_);
            QGuiApplication::setApplicationDisplayName(savedApplicationName_);
        }
        return;
    }
    form_.setWindowTitle(caption_);
    if (IsMainWindow)
        QGuiApplication::setApplicationDisplayName(caption_);
    position_ = 1;
    timer_.start();
}

void TCaptionScroll::SetInterval(int milliseconds)
{
    // Intervals below 1 become 1 millisecond.
    timer_.setInterval(std::max(milliseconds, 1));
}

void TCaptionScroll::Step()
{
    const QString text = caption_ + Space;
    // Guards the clamp below, which needs a length of at least 1; the text is empty only when both
    // the caption and Space are empty.
    if (text.isEmpty())
        return;
    const int length = static_cast<int>(text.size());
    // Clamping covers a caption shortened since the last tick.
    position_ = std::clamp(position_, 1, length);
    // Rotates the text so the character at position leads: for caption "ab" with Space "  ", the
    // text "ab  " at position 2 shows "b  a".
    const QString shown = text.mid(position_ - 1) + text.left(position_ - 1);
    form_.setWindowTitle(shown);
    if (IsMainWindow)
        QGuiApplication::setApplicationDisplayName(shown);
    // dLeft counts up and wraps from the length to 1, dRight counts down and wraps from 1 to the
    // length; with length 4, dLeft runs 1, 2, 3, 4, 1.
    if (Direction == TScrollDirection::dLeft)
        position_ = position_ >= length ? 1 : position_ + 1;
    else
        position_ = position_ <= 1 ? length : position_ - 1;
}

// ---- animated icon

TAnimatedIcon::TAnimatedIcon(QWidget& form) : form_(form)
{
    timer_.setInterval(kDefaultInterval);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Step(); });
}

void TAnimatedIcon::SetEnabled(bool enabled)
{
    // Both starting and stopping restart the run from the first icon.
    index_ = 0;
    if (enabled)
        timer_.start();
    else
        timer_.stop();
}

void TAnimatedIcon::SetIcons(std::vector<QIcon> icons)
{
    icons_ = std::move(icons);
    index_ = 0;
}

void TAnimatedIcon::SetDelay(int milliseconds)
{
    timer_.setInterval(std::max(milliseconds, 1));
}

void TAnimatedIcon::Step()
{
    if (icons_.empty())
        return;
    if (index_ >= static_cast<int>(icons_.size()))
        index_ = 0;
    form_.setWindowIcon(icons_[static_cast<std::size_t>(index_)]);
    // The index wraps after the last icon: with three icons the form shows icons 0, 1, 2, 0 and so
    // on.
    index_ = (index_ + 1) % static_cast<int>(icons_.size());
}

} // namespace morvel
