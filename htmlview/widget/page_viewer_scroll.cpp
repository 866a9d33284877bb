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
    return FVBar;
}

QScrollBar* TPageViewer::HScrollBar() const
{
    return FHBar;
}

int TPageViewer::BorderWidth() const
{
    return FBorderStyle == htNone ? 0 : 1;
}

void TPageViewer::ArrangeScrollBars()
{
    const int border = BorderWidth();
    const int innerWidth = std::max(0, width() - 2 * border);
    const int innerHeight = std::max(0, height() - 2 * border);
    const int barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const bool vAllowed = FScrollBars == ssVertical || FScrollBars == ssBoth;
    const bool hAllowed = FScrollBars == ssHorizontal || FScrollBars == ssBoth;
    const bool showV = (FOptions & htShowVScroll) != 0 && vAllowed;
    const int docWidth = std::min(FDocWidth, MaxDocWidth);

    bool vNeeded = vAllowed && FDocHeight >= innerHeight - 2;
    const bool hNeeded = hAllowed && innerWidth - (vNeeded || showV ? barWidth : 0) < 2 * FMarginWidthEff + docWidth;
    if (!vNeeded && hNeeded)
        vNeeded = vAllowed && FDocHeight >= innerHeight - barWidth - 2;
    const bool vVisible = vNeeded || showV;

    const int panelWidth = std::max(0, innerWidth - (vVisible ? barWidth : 0));
    const int panelHeight = std::max(0, innerHeight - (hNeeded ? barWidth : 0));
    FPanel->setGeometry(border, border, panelWidth, panelHeight);

    FScrolling = true;
    FVBar->setVisible(vVisible);
    FVBar->setEnabled(vNeeded);
    if (vVisible)
        FVBar->setGeometry(border + panelWidth, border, barWidth, panelHeight);
    FVBar->setPageStep(std::max(1, panelHeight - VSmallChange));
    const int vMax = std::max(0, FDocHeight - panelHeight);
    FVBar->SetParams(std::clamp(FVBar->Position(), 0, vMax), panelHeight + 1, 0, vMax);
    FVBar->setPageStep(std::max(1, panelHeight - VSmallChange));

    FHBar->setVisible(hNeeded);
    if (hNeeded)
        FHBar->setGeometry(border, border + panelHeight, panelWidth, barWidth);
    FHBar->setPageStep(std::max(1, panelWidth - 20));
    FHBar->setRange(0, std::max(0, 2 * FMarginWidthEff + docWidth - panelWidth));
    FScrolling = false;
    ApplyYOffset();
}

void TPageViewer::ApplyYOffset()
{
    // While the parser writes the document, its offset is set by the next
    // layout instead.
    if (DocumentReadable())
        FDoc.SetYOffset(FVBar->Position() - FMarginHeightEff);
}

int TPageViewer::MaxVPosition() const
{
    return std::max(0, FDocHeight - FPanel->height());
}

int TPageViewer::MaxHPosition() const
{
    return FHBar->maximum();
}

int TPageViewer::Position() const
{
    return FVBar->Position();
}

void TPageViewer::SetPosition(int position)
{
    ScrollTo(position, false);
}

int TPageViewer::HPosition() const
{
    return FHBar->value();
}

void TPageViewer::SetHPosition(int position)
{
    HScrollTo(position);
}

void TPageViewer::ScrollTo(int position, bool scrollWindow)
{
    const int clamped = std::clamp(position, 0, MaxVPosition());
    const int old = FVBar->Position();
    FScrolling = true;
    FVBar->SetPosition(clamped);
    FScrolling = false;
    ApplyYOffset();
    if (clamped == old)
        return;
    // A small step moves what is shown and paints only the strip uncovered.
    if (scrollWindow && std::abs(clamped - old) <= VSmallChange)
        FPanel->scroll(0, old - clamped);
    else
        FPanel->update();
}

void TPageViewer::HScrollTo(int position)
{
    const int clamped = std::clamp(position, 0, std::max(0, MaxHPosition()));
    FScrolling = true;
    FHBar->setValue(clamped);
    FScrolling = false;
    FPanel->update();
}

TSavedPosition TPageViewer::SavedPosition() const
{
    TSavedPosition saved;
    const int top = Position() - FMarginHeightEff;
    const int count = FDoc.LaidOutCount();
    int index = 0;
    while (index + 1 < count && FDoc.SectionTop(index + 1) <= top)
        ++index;
    saved.Section = index;
    saved.Offset = top - (count > 0 ? FDoc.SectionTop(index) : 0);
    return saved;
}

void TPageViewer::RestorePosition(const TSavedPosition& position)
{
    if (position.Section < 0 || position.Section >= FDoc.LaidOutCount())
        return;
    SetPosition(FDoc.SectionTop(position.Section) + position.Offset + FMarginHeightEff);
}

void TPageViewer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (FProcessing || !DocumentReadable() || FDoc.Count() == 0) {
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
    if (FDocHeight < FPanel->height())
        SetPosition(0);
    else
        SetPosition(Position());
    SetHPosition(HPosition());
}

void TPageViewer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(FBackground));
    const bool single = FBorderStyle == htSingle || (FBorderStyle == htFocused && hasFocus());
    if (FBorderStyle != htNone) {
        painter.setPen(single ? palette().color(QPalette::WindowText) : ToQColor(FBackground));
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
    if (FPanMode) {
        EndPanMode();
        return;
    }
    const int position = Position();
    switch (event->key()) {
    case Qt::Key_PageUp:
        ScrollTo(position - FVBar->pageStep(), true);
        break;
    case Qt::Key_PageDown:
        ScrollTo(position + FVBar->pageStep(), true);
        break;
    case Qt::Key_Home:
        ScrollTo(0, true);
        break;
    case Qt::Key_End:
        ScrollTo(FDocHeight, true);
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
    ScrollTo(Position() - event->angleDelta().y() / 2, true);
    event->accept();
}

} // namespace morvel::htmlview
