// The mouse on the paint panel: links, images, selection, words, the pan
// mode with its auto-scroll, and the hot-spot timer.
#include "htmlview/widget/page_viewer.h"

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
    return IsAsciiDigit(c) || IsAsciiLetter(c) || static_cast<unsigned char>(c) >= (utf8 ? 128 : 192);
}

} // namespace

void TPageViewer::ShowError(const std::string& message)
{
    auto* box = new QMessageBox(
        QMessageBox::Critical, QStringLiteral("Error"), QString::fromLocal8Bit(message.c_str()), QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

int TPageViewer::DocY(int panelY) const
{
    return panelY + FDoc.YOff;
}

std::string TPageViewer::SelText()
{
    if (!DocumentReadable())
        return std::string();
    return FDoc.CopySelectedText();
}

void TPageViewer::ExtendSelection(const QPoint& point)
{
    if (FNoSelect || FSelAnchor < 0)
        return;
    bool inText = false;
    TCell* cell = nullptr;
    int lineHeight = 0;
    int lineTop = 0;
    int charX = 0;
    const int pos = FDoc.CharPosAtPoint(point.x(), DocY(point.y()), inText, cell, lineHeight, lineTop, charX);
    if (pos < 0)
        return;
    const int start = std::min(pos, FSelAnchor);
    const int end = std::max(pos, FSelAnchor);
    if (start != FDoc.SelB || end != FDoc.SelE) {
        FDoc.SelB = start;
        FDoc.SelE = end;
        FCaret = pos;
        FPanel->update();
    }
}

std::string TPageViewer::WordAt(int pos, int* start, int* end)
{
    char ch = 0;
    TSectionBase* section = nullptr;
    if (!FDoc.CharAtPos(pos, ch, section) && !FDoc.CharAtPos(pos - 1, ch, section))
        return std::string();
    const bool utf8 = FDoc.Charset == UTF8_CHARSET;
    const auto wordCharAt = [this, section, utf8](int at, char& c) {
        TSectionBase* other = nullptr;
        return FDoc.CharAtPos(at, c, other) && other == section && IsWordChar(c, utf8);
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
    if (url == FHotSpotUrl && target == FHotSpotTarget)
        return;
    FHotSpotUrl = url;
    FHotSpotTarget = target;
    Events().OnHotSpotCovered(url);
}

void TPageViewer::PanelMouseDown(QMouseEvent* event)
{
    setFocus();
    FLinkJustClicked = false;
    FMouseDownHere = true;
    FLastMousePos = event->position().toPoint();
    if (FPanMode) {
        EndPanMode();
        return;
    }
    if (!DocumentReadable())
        return;
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::MiddleButton) {
        FPanMode = true;
        FPanOriginY = point.y();
        FPanel->setCursor(ViewerCursor(crPanMode));
    } else if (event->button() == Qt::LeftButton) {
        FLeftDown = true;
        FSelecting = true;
        bool inText = false;
        TCell* cell = nullptr;
        int lineHeight = 0;
        int lineTop = 0;
        int charX = 0;
        FSelAnchor = FDoc.CharPosAtPoint(point.x(), DocY(point.y()), inText, cell, lineHeight, lineTop, charX);
        if (FSelAnchor >= 0) {
            if (FDoc.SelE > FDoc.SelB)
                FPanel->update();
            if (!FNoSelect) {
                FDoc.SelB = FSelAnchor;
                FDoc.SelE = FSelAnchor;
            }
            FCaret = FSelAnchor;
        }
    }
}

void TPageViewer::PanelMouseMove(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    FLastMousePos = point;
    Events().OnMouseMove(event->modifiers(), point.x(), point.y());
    if (FPanMode) {
        if (std::abs(point.y() - FPanOriginY) > PanThreshold && !FAutoScrollTimer.isActive())
            StartAutoScroll();
        return;
    }
    if (!DocumentReadable())
        return;
    TFormControlObj* control = nullptr;
    TUrlTarget target;
    const bool link = FDoc.LinkAtPoint(point.x(), DocY(point.y()), control, target);
    int imageX = 0;
    int imageY = 0;
    TImageObj* image = nullptr;
    const bool overImage = FDoc.ImageAtPoint(point.x(), DocY(point.y()), imageX, imageY, image);
    if (link) {
        FPanel->setCursor(ViewerCursor(crLink));
    } else {
        bool inText = false;
        TCell* cell = nullptr;
        int lineHeight = 0;
        int lineTop = 0;
        int charX = 0;
        FDoc.CharPosAtPoint(point.x(), DocY(point.y()), inText, cell, lineHeight, lineTop, charX);
        if (inText && !(overImage && (Handles(veImageClick) || Handles(veImageOver))))
            FPanel->setCursor(cursor());
        else
            FPanel->unsetCursor();
    }
    if (overImage && Handles(veImageOver))
        FEvents->OnImageOver(image, event->modifiers(), imageX, imageY);
    if (link || FDoc.HotLink != nullptr)
        FHotSpotTimer.start();
    else
        FHotSpotTimer.stop();
    if (link && control == nullptr)
        SetHotSpot(target.LinkUrl(), target.LinkTarget());
    else
        SetHotSpot(std::string(), std::string());
    if ((event->buttons() & Qt::LeftButton) && FLeftDown && FSelecting && !FNoSelect) {
        if (point.y() < 0 || point.y() > FPanel->height())
            StartAutoScroll();
        ExtendSelection(point);
    }
    Events().OnMouseMove(event->modifiers(), point.x(), point.y());
}

void TPageViewer::PanelMouseUp(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    FLastMousePos = point;
    if (FPanMode) {
        if (!(event->button() == Qt::MiddleButton && point.y() == FPanOriginY))
            EndPanMode();
        return;
    }
    const bool downHere = FMouseDownHere;
    FMouseDownHere = false;
    if (!DocumentReadable())
        return;
    int imageX = 0;
    int imageY = 0;
    TImageObj* image = nullptr;
    const bool overImage = FDoc.ImageAtPoint(point.x(), DocY(point.y()), imageX, imageY, image);
    if (overImage && Handles(veImageClick))
        FEvents->OnImageClick(image, event->button(), event->modifiers(), imageX, imageY);
    TFormControlObj* control = nullptr;
    TUrlTarget target;
    const bool link = FDoc.LinkAtPoint(point.x(), DocY(point.y()), control, target);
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
        const int pos = FDoc.CharPosAtPoint(point.x(), DocY(point.y()), inText, cell, lineHeight, lineTop, charX);
        if (pos >= 0)
            parameters.WordAtMouse = WordAt(pos);
        FEvents->OnRightClick(parameters);
    }
    if (event->button() != Qt::LeftButton)
        return;
    FAutoScrollTimer.stop();
    if (FSelecting)
        ExtendSelection(point);
    FSelecting = false;
    FLeftDown = false;
    if (!downHere || !link)
        return;
    try {
        if (control != nullptr) {
            if (auto* imageInput = dynamic_cast<TImageFormControlObj*>(control))
                imageInput->ImageClick();
        } else if (FDoc.SelB >= FDoc.SelE) {
            FHotSpotUrl = target.LinkUrl();
            FHotSpotTarget = target.LinkTarget();
            FLinkJustClicked = true;
            FollowLink();
        }
    } catch (const std::exception& error) {
        ShowError(error.what());
    }
}

void TPageViewer::PanelDoubleClick(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || FProcessing || FLinkJustClicked || !DocumentReadable())
        return;
    if (!FNoSelect) {
        const QPoint point = event->position().toPoint();
        bool inText = false;
        TCell* cell = nullptr;
        int lineHeight = 0;
        int lineTop = 0;
        int charX = 0;
        const int pos = FDoc.CharPosAtPoint(point.x(), DocY(point.y()), inText, cell, lineHeight, lineTop, charX);
        int start = 0;
        int end = 0;
        if (pos >= 0 && !WordAt(pos, &start, &end).empty()) {
            FDoc.SelB = start;
            FDoc.SelE = end;
            FCaret = end;
        }
        FPanel->update();
    }
    if (Handles(veMouseDouble)) {
        const QPoint point = event->position().toPoint();
        FEvents->OnMouseDouble(event->button(), event->modifiers(), point.x(), point.y());
    }
}

// Pan mode and auto-scroll.

void TPageViewer::EndPanMode()
{
    FPanMode = false;
    FAutoScrollTimer.stop();
    FPanel->unsetCursor();
}

bool TPageViewer::AutoScrollWanted() const
{
    if (FPanMode)
        return std::abs(FLastMousePos.y() - FPanOriginY) > PanThreshold;
    return FSelecting && FLeftDown && (FLastMousePos.y() < 0 || FLastMousePos.y() > FPanel->height());
}

void TPageViewer::StartAutoScroll()
{
    if (FAutoScrollTimer.isActive())
        return;
    // The first step is at once, then one every 100 ms.
    FAutoScrollTimer.start();
    AutoScrollStep();
}

void TPageViewer::AutoScrollStep()
{
    if (!AutoScrollWanted() || !DocumentReadable()) {
        FAutoScrollTimer.stop();
        if (FPanMode)
            FPanel->setCursor(ViewerCursor(crPanMode));
        return;
    }
    const int y = FLastMousePos.y();
    int step = 0;
    if (FPanMode) {
        const int d = y - FPanOriginY;
        step = d < -60 ? -32 : d < -20 ? -8 : d > 60 ? 32 : d > 20 ? 8 : 0;
        FPanel->setCursor(ViewerCursor(step < 0 ? crPanUp : crPanDown));
    } else {
        const int height = FPanel->height();
        step = y < -15 ? -8 * VSmallChange : y <= 0 ? -VSmallChange : y > height + 15 ? 8 * VSmallChange : VSmallChange;
    }
    ScrollTo(Position() + step, false);
    if (!FPanMode)
        ExtendSelection(FLastMousePos);
    FPanel->update();
}

void TPageViewer::HotSpotTimerTick()
{
    if (QApplication::widgetAt(QCursor::pos()) == FPanel)
        return;
    if (DocumentReadable())
        FDoc.ClearHot();
    FHotSpotTimer.stop();
    if (!FHotSpotUrl.empty() || !FHotSpotTarget.empty())
        SetHotSpot(std::string(), std::string());
}

} // namespace morvel::htmlview
