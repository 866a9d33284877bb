// Scroll bars, positions, keys, wheel, resizing and the border.
#include "htmlview/widget/page_viewer.h"

#include "htmlview/parse/parse_thread.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>

namespace morvel::htmlview {

QScrollBar* TPageViewer::VScrollBar() const
{
    return vBar_;
}

QScrollBar* TPageViewer::HScrollBar() const
{
    return hBar_;
}

int TPageViewer::BorderWidth() const
{
    // Any style but htNone has a one-pixel border, matching the rectangle that paintEvent draws.
    return borderStyle_ == htNone ? 0 : 1;
}

void TPageViewer::ArrangeScrollBars()
{
    const int border = BorderWidth();
    const int innerWidth = std::max(0, width() - 2 * border);
    const int innerHeight = std::max(0, height() - 2 * border);
    const int barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const bool vAllowed = scrollBars_ == ssVertical || scrollBars_ == ssBoth;
    const bool hAllowed = scrollBars_ == ssHorizontal || scrollBars_ == ssBoth;
    const bool showV = (options_ & htShowVScroll) != 0 && vAllowed;
    const int docWidth = std::min(docWidth_, MaxDocWidth);

    // A vertical bar is needed once the document is within 2 pixels of the inner height. If a
    // horizontal bar is needed, that test is redone with the bar's height taken off. With an inner
    // height of 400, a bar width of 16 and a document height of 390, the first test fails (390 <
    // 398) but the second passes (390 >= 382).
    bool vNeeded = vAllowed && docHeight_ >= innerHeight - 2;
    const bool hNeeded = hAllowed && innerWidth - (vNeeded || showV ? barWidth : 0) < 2 * marginWidthEff_ + docWidth;
    if (!vNeeded && hNeeded)
        vNeeded = vAllowed && docHeight_ >= innerHeight - barWidth - 2;
    const bool vVisible = vNeeded || showV;

    const int panelWidth = std::max(0, innerWidth - (vVisible ? barWidth : 0));
    const int panelHeight = std::max(0, innerHeight - (hNeeded ? barWidth : 0));
    panel_->setGeometry(border, border, panelWidth, panelHeight);

    scrolling_ = true;
    vBar_->setVisible(vVisible);
    vBar_->setEnabled(vNeeded);
    if (vVisible)
        vBar_->setGeometry(border + panelWidth, border, barWidth, panelHeight);
    // The page step leaves VSmallChange pixels of the previous page in view.
    vBar_->setPageStep(std::max(1, panelHeight - VSmallChange));
    // The current position is clamped into the new range, so a shorter document pulls the view
    // back; a document height of 1000 and a panel height of 400 give a maximum of 600.
    const int vMax = std::max(0, docHeight_ - panelHeight);
    vBar_->SetParams(std::clamp(vBar_->Position(), 0, vMax), panelHeight + 1, 0, vMax);
    vBar_->setPageStep(std::max(1, panelHeight - VSmallChange));

    hBar_->setVisible(hNeeded);
    if (hNeeded)
        hBar_->setGeometry(border, border + panelHeight, panelWidth, barWidth);
    hBar_->setPageStep(std::max(1, panelWidth - 20));
    // The horizontal range covers the document plus a margin on each side; a margin of 10, a
    // document width of 800 and a panel width of 600 give a maximum of 220.
    hBar_->setRange(0, std::max(0, 2 * marginWidthEff_ + docWidth - panelWidth));
    scrolling_ = false;
    ApplyYOffset();
}

void TPageViewer::ApplyYOffset()
{
    // While the parser writes the document, its offset is set by the next
    // layout instead.
    if (DocumentReadable())
        doc_.SetYOffset(vBar_->Position() - marginHeightEff_);
}

int TPageViewer::MaxVPosition() const
{
    return std::max(0, docHeight_ - panel_->height());
}

int TPageViewer::MaxHPosition() const
{
    return hBar_->maximum();
}

int TPageViewer::Position() const
{
    return vBar_->Position();
}

void TPageViewer::SetPosition(int position)
{
    ScrollTo(position, false);
}

int TPageViewer::HPosition() const
{
    return hBar_->value();
}

void TPageViewer::SetHPosition(int position)
{
    HScrollTo(position);
}

void TPageViewer::ScrollTo(int position, bool scrollWindow)
{
    // The offset is reapplied even when the clamped position does not change, which keeps the
    // document in step with the bar. Keys and the wheel pass scrollWindow true, while SetPosition
    // and auto-scroll repaint the whole panel.
    const int clamped = std::clamp(position, 0, MaxVPosition());
    const int old = vBar_->Position();
    scrolling_ = true;
    vBar_->SetPosition(clamped);
    scrolling_ = false;
    ApplyYOffset();
    if (clamped == old)
        return;
    // A small step moves what is shown and paints only the strip uncovered.
    if (scrollWindow && std::abs(clamped - old) <= VSmallChange)
        panel_->scroll(0, old - clamped);
    else
        panel_->update();
}

void TPageViewer::HScrollTo(int position)
{
    const int clamped = std::clamp(position, 0, std::max(0, MaxHPosition()));
    scrolling_ = true;
    hBar_->setValue(clamped);
    scrolling_ = false;
    // The whole panel is repainted because drawing uses HPosition to shift the document sideways.
    panel_->update();
}

// The view top is stored as a section index plus an offset, so it survives a relayout that changes
// heights. Section tops 0, 300 and 700 with a view top of 450 give section 1 and offset 150; with
// no sections the result is section 0, offset equal to top.
TSavedPosition TPageViewer::SavedPosition() const
{
    TSavedPosition saved;
    const int top = Position() - marginHeightEff_;
    const int count = doc_.LaidOutCount();
    int index = 0;
    while (index + 1 < count && doc_.SectionTop(index + 1) <= top)
        ++index;
    saved.Section = index;
    saved.Offset = top - (count > 0 ? doc_.SectionTop(index) : 0);
    return saved;
}

void TPageViewer::RestorePosition(const TSavedPosition& position)
{
    // An index beyond the newly laid-out sections leaves the position unchanged.
    if (position.Section < 0 || position.Section >= doc_.LaidOutCount())
        return;
    SetPosition(doc_.SectionTop(position.Section) + position.Offset + marginHeightEff_);
}

void TPageViewer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The layout runs inside SetProcessing, so a resize that arrives during it takes the first
    // branch and only rearranges the bars.
    if (processing_ || !DocumentReadable() || doc_.Count() == 0) {
        ArrangeScrollBars();
    } else {
        SetProcessing(true);
        const TSavedPosition position = SavedPosition();
        try {
            LayoutDocument();
        } catch (...) {
            // A layout error leaves the page as it was; nothing may leave
            // the event handler.
        }
        RestorePosition(position);
        SetProcessing(false);
    }
    // Reapplying the position clamps it to the new maximum; a document shorter than the panel goes
    // back to the top.
    if (docHeight_ < panel_->height())
        SetPosition(0);
    else
        SetPosition(Position());
    SetHPosition(HPosition());
}

void TPageViewer::paintEvent(QPaintEvent*)
{
    // Only the background and the border are painted here, since the document is painted on the
    // panel. An htFocused border takes the text colour only while the widget has focus, which is
    // why both focus handlers repaint.
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(background_));
    const bool single = borderStyle_ == htSingle || (borderStyle_ == htFocused && hasFocus());
    if (borderStyle_ != htNone) {
        painter.setPen(single ? palette().color(QPalette::WindowText) : ToQColor(background_));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TPageViewer::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void TPageViewer::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void TPageViewer::keyPressEvent(QKeyEvent* event)
{
    // Any key while panning only ends pan mode.
    if (panMode_) {
        EndPanMode();
        return;
    }
    const int position = Position();
    switch (event->key()) {
    case Qt::Key_PageUp:
        ScrollTo(position - vBar_->pageStep(), true);
        break;
    case Qt::Key_PageDown:
        ScrollTo(position + vBar_->pageStep(), true);
        break;
    case Qt::Key_Home:
        ScrollTo(0, true);
        break;
    case Qt::Key_End:
        // docHeight_ is past the real maximum, and ScrollTo clamps it to MaxVPosition.
        ScrollTo(docHeight_, true);
        break;
    case Qt::Key_Up:
        ScrollTo(position - VSmallChange, true);
        break;
    case Qt::Key_Down:
        ScrollTo(position + VSmallChange, true);
        break;
    case Qt::Key_Left:
        HScrollTo(HPosition() - HSmallChange);
        break;
    case Qt::Key_Right:
        HScrollTo(HPosition() + HSmallChange);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TPageViewer::wheelEvent(QWheelEvent* event)
{
    // With the usual 120 units per wheel notch this scrolls 60 pixels per notch, and turning the
    // wheel forward moves up the page.
    ScrollTo(Position() - event->angleDelta().y() / 2, true);
    event->accept();
}

} // namespace morvel::htmlview
