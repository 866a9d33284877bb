// The mouse on the paint panel: links, images, selection, words, the pan
// mode with its auto-scroll, and the hot-spot timer.
#include "htmlview/widget/page_viewer.h"
#include "htmlview/widget/qt_input.h"

#include "htmlview/forms/form_controls.h"
#include "htmlview/parse/parse_thread.h"
#include "htmlview/layout/section.h"
#include "htmlview/images/viewer_resources.h"

#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QMouseEvent>
#include <algorithm>

namespace morvel::htmlview {

namespace {

constexpr int PanThreshold = 20;

// Every byte of a UTF-8 character counts as a letter, so that a word is
// never cut inside one.
bool IsWordChar(char c, bool utf8)
{
    // A byte counts as a letter from 128 up in UTF-8 text, so lead and continuation bytes alike,
    // but only from 192 up in other charsets, so there bytes 128 to 191 end a word.
    return IsAsciiDigit(c) || IsAsciiLetter(c) || static_cast<unsigned char>(c) >= (utf8 ? 128 : 192);
}

} // namespace

// The box is shown without a modal loop, so the mouse handler that caught the error returns at
// once; WA_DeleteOnClose frees the box when the user dismisses it.
void TPageViewer::ShowError(const std::string& message)
{
    auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Error"), QString::fromLocal8Bit(message.c_str()),
                                QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

// Every hit test in the mouse handlers passes its y through here; with YOff at 300, a panel y of
// 40 becomes document y 340.
int TPageViewer::DocY(int panelY) const
{
    return panelY + doc_.YOff;
}

std::string TPageViewer::SelText()
{
    if (!DocumentReadable())
        return std::string();
    return doc_.CopySelectedText();
}

// The anchor set by the left press stays fixed while the other end follows the pointer, and the
// pair is ordered so dragging above the anchor works: anchor 50 and pointer at 30 give SelB 30,
// SelE 50, caret 30. A negative anchor means the press hit no text, so nothing is extended.
void TPageViewer::ExtendSelection(const QPoint& point)
{
    if (noSelect_ || selAnchor_ < 0)
        return;
    bool inText = false;
    TCell* cell = nullptr;
    int lineHeight = 0;
    int lineTop = 0;
    int charX = 0;
    const int pos = doc_.CharPosAtPoint(point.x(), DocY(point.y()), inText, cell, lineHeight, lineTop, charX);
    if (pos < 0)
        return;
    const int start = std::min(pos, selAnchor_);
    const int end = std::max(pos, selAnchor_);
    // Repainting only on a real change keeps a drag within one character from flooding the panel
    // with updates.
    if (start != doc_.SelB || end != doc_.SelE) {
        doc_.SelB = start;
        doc_.SelE = end;
        caret_ = pos;
        panel_->update();
    }
}

// The fallback to pos - 1 lets a position just past a word's last letter still find its section.
// Characters join the word only while they stay in that same section and pass IsWordChar. For text
// "ab cd" and pos 1, the forward scan takes 'b' and stops at the space (last 2), the backward scan
// takes 'a' (first 0), so it returns "ab" with the half-open range 0 to 2.
std::string TPageViewer::WordAt(int pos, int* start, int* end)
{
    char ch = 0;
    TSectionBase* section = nullptr;
    if (!doc_.CharAtPos(pos, ch, section) && !doc_.CharAtPos(pos - 1, ch, section))
        return std::string();
    const bool utf8 = doc_.Charset == UTF8_CHARSET;
    const auto wordCharAt = [this, section, utf8](int at, char& c) {
        TSectionBase* other = nullptr;
        return doc_.CharAtPos(at, c, other) && other == section && IsWordChar(c, utf8);
    };
    std::string word;
    int last = pos;
    for (char c = 0; wordCharAt(last, c); ++last)
        word += c;
    int first = pos;
    for (char c = 0; first > 0 && wordCharAt(first - 1, c); --first)
        word.insert(word.begin(), c);
    if (start != nullptr)
        *start = first;
    if (end != nullptr)
        *end = last;
    return word;
}

void TPageViewer::SetHotSpot(const std::string& url, const std::string& target)
{
    // OnHotSpotCovered fires only on a change, so moving within one link reports it once, and
    // clearing passes empty strings.
    if (url == hotSpotUrl_ && target == hotSpotTarget_)
        return;
    hotSpotUrl_ = url;
    hotSpotTarget_ = target;
    Events().OnHotSpotCovered(url);
}

void TPageViewer::PanelMouseDown(QMouseEvent* event)
{
    setFocus();
    // mouseDownHere_ is set before any early return so the matching release knows the press began
    // on this panel.
    linkJustClicked_ = false;
    mouseDownHere_ = true;
    lastMousePos_ = event->position().toPoint();
    // In pan mode any press only ends pan mode, so the click that leaves it neither selects nor
    // starts a new pan.
    if (panMode_) {
        EndPanMode();
        return;
    }
    if (!DocumentReadable())
        return;
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::MiddleButton) {
        panMode_ = true;
        panOriginY_ = point.y();
        panel_->setCursor(ViewerCursor(crPanMode));
    } else if (event->button() == Qt::LeftButton) {
        leftDown_ = true;
        selecting_ = true;
        bool inText = false;
        TCell* cell = nullptr;
        int lineHeight = 0;
        int lineTop = 0;
        int charX = 0;
        selAnchor_ = doc_.CharPosAtPoint(point.x(), DocY(point.y()), inText, cell, lineHeight, lineTop, charX);
        if (selAnchor_ >= 0) {
            // The repaint is queued, so it shows the collapsed selection set just below and the
            // old highlight disappears.
            if (doc_.SelE > doc_.SelB)
                panel_->update();
            // With noSelect_ the anchor and caret still move, but the selection range is left
            // untouched.
            if (!noSelect_) {
                doc_.SelB = selAnchor_;
                doc_.SelE = selAnchor_;
            }
            caret_ = selAnchor_;
        }
    }
}

void TPageViewer::PanelMouseMove(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    lastMousePos_ = point;
    Events().OnMouseMove(ShiftStateOf(event->modifiers()), point.x(), point.y());
    if (panMode_) {
        // Pan mode scrolls only once the pointer is more than PanThreshold pixels from the press
        // point; the timer then does the scrolling.
        if (std::abs(point.y() - panOriginY_) > PanThreshold && !autoScrollTimer_.isActive())
            StartAutoScroll();
        return;
    }
    if (!DocumentReadable())
        return;
    TFormControlObj* control = nullptr;
    TUrlTarget target;
    const bool link = doc_.LinkAtPoint(point.x(), DocY(point.y()), control, target);
    int imageX = 0;
    int imageY = 0;
    TImageObj* image = nullptr;
    const bool overImage = doc_.ImageAtPoint(point.x(), DocY(point.y()), imageX, imageY, image);
    if (link) {
        panel_->setCursor(ViewerCursor(crLink));
    } else {
        bool inText = false;
        TCell* cell = nullptr;
        int lineHeight = 0;
        int lineTop = 0;
        int charX = 0;
        doc_.CharPosAtPoint(point.x(), DocY(point.y()), inText, cell, lineHeight, lineTop, charX);
        // The text cursor is shown over text, unless it is also over an image that has a click or
        // over handler, which gets the arrow instead.
        if (inText && !(overImage && (Handles(veImageClick) || Handles(veImageOver))))
            panel_->setCursor(cursor());
        else
            panel_->unsetCursor();
    }
    if (overImage && Handles(veImageOver))
        events_->OnImageOver(image, ShiftStateOf(event->modifiers()), imageX, imageY);
    // The timer keeps running while the document still has a hot link, so HotSpotTimerTick can
    // clear it once the pointer leaves the panel.
    if (link || doc_.HotLink != nullptr)
        hotSpotTimer_.start();
    else
        hotSpotTimer_.stop();
    // A link that belongs to a form control does not become the hot spot.
    if (link && control == nullptr)
        SetHotSpot(target.LinkUrl(), target.LinkTarget());
    else
        SetHotSpot(std::string(), std::string());
    if ((event->buttons() & Qt::LeftButton) && leftDown_ && selecting_ && !noSelect_) {
        // Dragging past the panel's top or bottom starts auto-scroll, which keeps extending the
        // selection even while the mouse is still.
        if (point.y() < 0 || point.y() > panel_->height())
            StartAutoScroll();
        ExtendSelection(point);
    }
    Events().OnMouseMove(ShiftStateOf(event->modifiers()), point.x(), point.y());
}

void TPageViewer::PanelMouseUp(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    lastMousePos_ = point;
    if (panMode_) {
        // A middle release at exactly the press y (a click without a drag) keeps pan mode on; any
        // other release ends it.
        if (!(event->button() == Qt::MiddleButton && point.y() == panOriginY_))
            EndPanMode();
        return;
    }
    // mouseDownHere_ is read and reset first, so a release whose press started elsewhere cannot
    // follow a link.
    const bool downHere = mouseDownHere_;
    mouseDownHere_ = false;
    if (!DocumentReadable())
        return;
    int imageX = 0;
    int imageY = 0;
    TImageObj* image = nullptr;
    const bool overImage = doc_.ImageAtPoint(point.x(), DocY(point.y()), imageX, imageY, image);
    if (overImage && Handles(veImageClick))
        events_->OnImageClick(image, MouseButtonOf(event->button()), ShiftStateOf(event->modifiers()), imageX, imageY);
    TFormControlObj* control = nullptr;
    TUrlTarget target;
    const bool link = doc_.LinkAtPoint(point.x(), DocY(point.y()), control, target);
    // The right-click report gathers the image, the plain link and the word under the pointer into
    // one parameters object.
    if (event->button() == Qt::RightButton && Handles(veRightClick)) {
        TRightClickParameters parameters;
        if (overImage) {
            parameters.ImageObj = image;
            parameters.ImageXPos = imageX;
            parameters.ImageYPos = imageY;
        }
        if (link && control == nullptr) {
            parameters.LinkUrl = target.LinkUrl();
            parameters.LinkTarget = target.LinkTarget();
        }
        bool inText = false;
        TCell* cell = nullptr;
        int lineHeight = 0;
        int lineTop = 0;
        int charX = 0;
        const int pos = doc_.CharPosAtPoint(point.x(), DocY(point.y()), inText, cell, lineHeight, lineTop, charX);
        if (pos >= 0)
            parameters.WordAtMouse = WordAt(pos);
        events_->OnRightClick(parameters);
    }
    if (event->button() != Qt::LeftButton)
        return;
    autoScrollTimer_.stop();
    if (selecting_)
        ExtendSelection(point);
    selecting_ = false;
    leftDown_ = false;
    // A link acts only when the press was on the panel and the release is over it. A plain link is
    // followed only with an empty selection, so ending a drag-select on a link does not navigate.
    // linkJustClicked_ makes the double click that follows be ignored.
    if (!downHere || !link)
        return;
    try {
        if (control != nullptr) {
            if (auto* imageInput = dynamic_cast<TImageFormControlObj*>(control))
                imageInput->ImageClick();
        } else if (doc_.SelB >= doc_.SelE) {
            hotSpotUrl_ = target.LinkUrl();
            hotSpotTarget_ = target.LinkTarget();
            linkJustClicked_ = true;
            FollowLink();
        }
    } catch (const std::exception& error) {
        ShowError(error.what());
    }
}

void TPageViewer::PanelDoubleClick(QMouseEvent* event)
{
    // Double clicks are dropped while a layout is in progress or right after a link was followed.
    if (event->button() != Qt::LeftButton || processing_ || linkJustClicked_ || !DocumentReadable())
        return;
    if (!noSelect_) {
        const QPoint point = event->position().toPoint();
        bool inText = false;
        TCell* cell = nullptr;
        int lineHeight = 0;
        int lineTop = 0;
        int charX = 0;
        const int pos = doc_.CharPosAtPoint(point.x(), DocY(point.y()), inText, cell, lineHeight, lineTop, charX);
        int start = 0;
        int end = 0;
        // The word's half-open range becomes the selection, with the caret at its end; without a
        // word the selection stays but the panel is still repainted.
        if (pos >= 0 && !WordAt(pos, &start, &end).empty()) {
            doc_.SelB = start;
            doc_.SelE = end;
            caret_ = end;
        }
        panel_->update();
    }
    if (Handles(veMouseDouble)) {
        const QPoint point = event->position().toPoint();
        events_->OnMouseDouble(MouseButtonOf(event->button()), ShiftStateOf(event->modifiers()), point.x(), point.y());
    }
}

// Pan mode and auto-scroll.

void TPageViewer::EndPanMode()
{
    panMode_ = false;
    autoScrollTimer_.stop();
    panel_->unsetCursor();
}

// AutoScrollStep consults this on every tick: in pan mode the distance must exceed PanThreshold,
// and when selecting, the left button must be down with the pointer above or below the panel.
bool TPageViewer::AutoScrollWanted() const
{
    if (panMode_)
        return std::abs(lastMousePos_.y() - panOriginY_) > PanThreshold;
    return selecting_ && leftDown_ && (lastMousePos_.y() < 0 || lastMousePos_.y() > panel_->height());
}

void TPageViewer::StartAutoScroll()
{
    // An active timer is left alone, so repeated calls from mouse moves do not restart its
    // interval or add extra immediate steps.
    if (autoScrollTimer_.isActive())
        return;
    // The first step is at once, then one every 100 ms.
    autoScrollTimer_.start();
    AutoScrollStep();
}

void TPageViewer::AutoScrollStep()
{
    // When scrolling is no longer wanted the timer stops, and pan mode falls back to its neutral
    // cursor.
    if (!AutoScrollWanted() || !DocumentReadable()) {
        autoScrollTimer_.stop();
        if (panMode_)
            panel_->setCursor(ViewerCursor(crPanMode));
        return;
    }
    const int y = lastMousePos_.y();
    int step = 0;
    if (panMode_) {
        const int d = y - panOriginY_;
        // The step grows with the distance from the press point: d = -30 gives -8, d = 70 gives
        // 32, d = 25 gives 8.
        step = d < -60 ? -32 : d < -20 ? -8 : d > 60 ? 32 : d > 20 ? 8 : 0;
        panel_->setCursor(ViewerCursor(step < 0 ? crPanUp : crPanDown));
    } else {
        const int height = panel_->height();
        // The step grows outside the panel: y = -20 gives -8 * VSmallChange, y = -5 gives
        // -VSmallChange, and y = height + 5 gives VSmallChange. ScrollTo clamps the result.
        step = y < -15 ? -8 * VSmallChange : y <= 0 ? -VSmallChange : y > height + 15 ? 8 * VSmallChange : VSmallChange;
    }
    ScrollTo(Position() + step, false);
    if (!panMode_)
        ExtendSelection(lastMousePos_);
    panel_->update();
}

void TPageViewer::HotSpotTimerTick()
{
    // While the pointer is still over the panel the hot spot is kept and the timer keeps ticking.
    if (QApplication::widgetAt(QCursor::pos()) == panel_)
        return;
    if (DocumentReadable())
        doc_.ClearHot();
    hotSpotTimer_.stop();
    if (!hotSpotUrl_.empty() || !hotSpotTarget_.empty())
        SetHotSpot(std::string(), std::string());
}

} // namespace morvel::htmlview
