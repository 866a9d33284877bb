/*
 * Extends QStatusBar with fixed label panels, an overlay control kept over the last panel, a
 * tool-tip colour that is swapped in while the mouse is over the bar, and hints that hide the
 * bar's child widgets while a message shows. The bar filters events from its parent (palette
 * changes), from every child added (shows during a hint), and from the last panel and the overlay
 * (to place the overlay again). messageChanged drives the hint: a non-empty message moves the
 * visible children into hiddenByHint_, and an empty one shows again those the program has not
 * hidden in the meantime.
 */
#include "components/widgets/controls/status_bar.h"

#include <QChildEvent>
#include <QEvent>
#include <QLabel>
#include <QSizeGrip>
#include <QToolTip>

#include <algorithm>
#include <utility>

namespace morvel {

namespace {

// The tool-tip palette is application-wide, so the change reaches every tool tip until it is
// restored.
void setToolTipBase(const QColor& color)
{
    QPalette palette = QToolTip::palette();
    palette.setColor(QPalette::ToolTipBase, color);
    QToolTip::setPalette(palette);
}

} // namespace

TMvStatusBar::TMvStatusBar(QWidget* parent) : QStatusBar(parent)
{
    hintColor_ = QToolTip::palette().color(QPalette::ToolTipBase);
    setSizeGripEnabled(true);
    // Reacting to the signal, rather than only to ShowHintText, also catches messages set by
    // status tips.
    connect(this, &QStatusBar::messageChanged, this, &TMvStatusBar::messageChanged);
    watchParent();
}

// Moves the filter from the old parent to the new one, so only the current parent's palette
// changes emit OnParentColorChange.
void TMvStatusBar::watchParent()
{
    if (watchedParent_)
        watchedParent_->removeEventFilter(this);
    watchedParent_ = parentWidget();
    if (watchedParent_)
        watchedParent_->installEventFilter(this);
}

bool TMvStatusBar::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        watchParent();
    else if (event->type() == QEvent::ChildAdded)
        static_cast<QChildEvent*>(event)->child()->installEventFilter(this);
    return QStatusBar::event(event);
}

void TMvStatusBar::hideForHint(QWidget* child)
{
    child->hide();
    // As the bar does with its own items: a hide by the program from now on
    // marks the child again, and it then stays hidden when the hint goes.
    child->setAttribute(Qt::WA_WState_ExplicitShowHide, false);
    hiddenByHint_.emplace_back(child);
}

void TMvStatusBar::messageChanged(const QString& text)
{
    if (!text.isEmpty()) {
        // Only the first non-empty message hides children; while the hint lasts they are already
        // hidden, and children shown later are caught by the Show filter.
        if (hinting_)
            return;
        hinting_ = true;
        // The size grip is left alone so the bar stays resizable during a hint.
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisible() && !qobject_cast<QSizeGrip*>(child))
                hideForHint(child);
        return;
    }
    hinting_ = false;
    // The list is emptied before the loop. Deleted children are null through QPointer, and
    // children the program hid again in the meantime have the explicit flag set and stay hidden.
    for (const QPointer<QWidget>& child : std::exchange(hiddenByHint_, {}))
        if (child && !child->testAttribute(Qt::WA_WState_ExplicitShowHide))
            child->show();
    // Showing the panels again can move the last one, so the overlay is placed again.
    placeOverlay();
}

// Old labels are removed and deleted. The last panel gets a minimum width and stretch 1 so it
// takes the room left; the others get a fixed width.
void TMvStatusBar::SetPanels(const std::vector<TStatusPanel>& panels)
{
    for (QLabel* label : panels_) {
        removeWidget(label);
        delete label;
    }
    panels_.clear();
    specs_ = panels;
    for (std::size_t i = 0; i < panels.size(); ++i) {
        auto* label = new QLabel(this);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setAlignment(panels[i].alignment);
        const bool last = i + 1 == panels.size();
        if (last)
            label->setMinimumWidth(panels[i].width);
        else
            label->setFixedWidth(panels[i].width);
        // Normal widgets, so that a message shown on the bar hides them.
        addWidget(label, last ? 1 : 0);
        panels_.push_back(label);
    }
    // Lets the overlay follow the last panel's moves and resizes.
    if (!panels_.empty())
        panels_.back()->installEventFilter(this);
    placeOverlay();
}

void TMvStatusBar::SetOverlay(QWidget* control)
{
    overlay_ = control;
    if (control) {
        control->setParent(this);
        control->installEventFilter(this);
    }
    placeOverlay();
}

// Right-aligns the overlay inside the last panel. Example: a panel spanning x 200..399 and a
// maximum width of 150 give x = 399+1-150 = 250. It is raised so the label does not cover it.
void TMvStatusBar::placeOverlay()
{
    if (!overlay_ || panels_.empty())
        return;
    const QRect panel = panels_.back()->geometry();
    const int width = std::min(overlay_->maximumWidth(), panel.width());
    overlay_->setGeometry(panel.right() + 1 - width, panel.top(), width, panel.height());
    overlay_->raise();
}

bool TMvStatusBar::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == watchedParent_) {
        if (type == QEvent::PaletteChange)
            emit OnParentColorChange();
        return QStatusBar::eventFilter(watched, event);
    }
    // The show finishes first; the queued call then hides the child if the hint is still up. The
    // QPointer skips a child that has been deleted by then.
    if (type == QEvent::Show && hinting_ && watched->parent() == this && !qobject_cast<QSizeGrip*>(watched)) {
        // A child the program shows while the hint is up waits for its end.
        QPointer<QWidget> child = static_cast<QWidget*>(watched);
        QMetaObject::invokeMethod(
            this,
            [this, child] {
                if (hinting_ && child && child->isVisible())
                    hideForHint(child);
            },
            Qt::QueuedConnection);
    }
    // Either widget moving, resizing or appearing can change where the overlay belongs.
    if ((type == QEvent::Resize || type == QEvent::Move || type == QEvent::Show) &&
        (watched == overlay_ || (!panels_.empty() && watched == panels_.back())))
        placeOverlay();
    return QStatusBar::eventFilter(watched, event);
}

// An out-of-range index gives an empty string.
QString TMvStatusBar::PanelText(int index) const
{
    if (index < 0 || index >= PanelCount())
        return {};
    return panels_[static_cast<std::size_t>(index)]->text();
}

void TMvStatusBar::SetPanelText(int index, const QString& text)
{
    if (index < 0 || index >= PanelCount())
        return;
    panels_[static_cast<std::size_t>(index)]->setText(text);
    fitPanel(static_cast<std::size_t>(index));
}

// Needed width is the text advance, plus the frame and the margin on both sides, plus one average
// character. Example: text 100, frame 1, margin 0, average character 6 gives 108, and the width
// becomes max(spec.width, 108).
void TMvStatusBar::fitPanel(std::size_t index)
{
    const TStatusPanel& spec = specs_[index];
    if (!spec.fitText)
        return;
    QLabel& label = *panels_[index];
    const int needed = label.fontMetrics().horizontalAdvance(label.text()) + 2 * label.frameWidth() +
                       2 * label.margin() + label.fontMetrics().averageCharWidth();
    const int width = std::max(spec.width, needed);
    if (index + 1 == panels_.size())
        label.setMinimumWidth(width);
    else
        label.setFixedWidth(width);
}

void TMvStatusBar::ShowHintText(const QString& hint)
{
    // A hint of only whitespace clears the message and ends the hint.
    const QString text = hint.trimmed();
    if (text.isEmpty())
        clearMessage();
    else
        showMessage(text);
}

void TMvStatusBar::enterEvent(QEnterEvent* event)
{
    // The flag makes each enter save the colour only once and each leave restore it only once, so
    // a repeated enter cannot save the hint colour over the system one.
    if (!hintColorSwapped_) {
        savedHintColor_ = QToolTip::palette().color(QPalette::ToolTipBase);
        setToolTipBase(hintColor_);
        hintColorSwapped_ = true;
    }
    emit OnMouseEnter();
    QStatusBar::enterEvent(event);
}

void TMvStatusBar::leaveEvent(QEvent* event)
{
    if (hintColorSwapped_) {
        setToolTipBase(savedHintColor_);
        hintColorSwapped_ = false;
    }
    emit OnMouseLeave();
    QStatusBar::leaveEvent(event);
}

} // namespace morvel
