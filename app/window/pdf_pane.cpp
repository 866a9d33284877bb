/*
 * Shows the pages of a PDF as a vertical column in a scroll area, with a helper process doing the
 * opening and rendering. Show hands the bytes to the helper; once it reports Opened, layoutPages
 * turns the page sizes in points into pixel rectangles. paintEvent asks the helper for each
 * visible page that has no image yet, once per page through asked_, and pageRendered keeps an
 * image only while it still fits its rectangle and is in view. Scrolling and resizing drop the
 * images out of view, wiping their pixels. WaitSettled and PageText wait by running short nested
 * event loops.
 */
#include "app/window/pdf_pane.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace morvel {

namespace {

// Both are in pixels; the margin also frames the failure text.
constexpr int kMargin = 6;  // around the column of pages
constexpr int kSpacing = 3; // between two pages

// A picture of a decrypted page leaves no pixels behind in freed memory.
void wipeImage(QImage& image)
{
    // Pixels are wiped only when this image alone holds them; an image that shares its data is
    // only let go.
    if (!image.isNull() && image.isDetached())
        SecureWipe(image.bits(), static_cast<std::size_t>(image.sizeInBytes()));
    image = QImage();
}

// The pen for text on Background: the palette's own when it stands out,
// else black or white, whichever stands out more.
QColor readableOn(const QColor& background, const QColor& preferred)
{
    // For example, background lightness 200 and preferred 150 differ by 50, which is below 96, so
    // black is chosen because 200 is at least 128.
    constexpr int kLeastContrast = 96; // in lightness, of 255
    const int lightness = background.lightness();
    if (std::abs(preferred.lightness() - lightness) >= kLeastContrast)
        return preferred;
    return lightness >= 128 ? QColor(Qt::black) : QColor(Qt::white);
}

} // namespace

TPdfPane::TPdfPane(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // The viewport fills itself with dark grey, so the white pages stand out from the background.
    QPalette grey = viewport()->palette();
    grey.setColor(QPalette::Window, Qt::darkGray);
    viewport()->setPalette(grey);
    viewport()->setAutoFillBackground(true);
    connect(&helper_, &TPdfHelperProcess::Opened, this, [this] {
        layoutPages();
        viewport()->update();
    });
    // On failure every page and request is dropped; the next paint draws the failure message
    // instead of pages.
    connect(&helper_, &TPdfHelperProcess::Failed, this, [this] {
        dropPages(true);
        layoutPages();
        viewport()->update();
    });
    connect(&helper_, &TPdfHelperProcess::PageRendered, this, &TPdfPane::pageRendered);
}

TPdfPane::~TPdfPane()
{
    dropPages(true);
}

void TPdfPane::Show(const SecureBuffer& bytes)
{
    // Images and open requests of the old document go before the new bytes are opened; the view
    // then returns to the top left.
    dropPages(true);
    helper_.Open(bytes);
    emit Released();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    // The layout is redone at once with what the helper reports now, and again when it reports
    // Opened.
    layoutPages();
    show();
    viewport()->update();
}

void TPdfPane::Clear()
{
    dropPages(true);
    helper_.Close();
    layoutPages();
    viewport()->update();
    // Released is emitted after the helper has closed, as Show emits it after opening.
    emit Released();
}

bool TPdfPane::WaitSettled(int ms)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // Settled means not loading and not busy. The synchronous repaint may ask for pages now in
        // view, so busy is checked again before reporting success.
        if (helper_.State() != TPdfState::Loading && !helper_.Busy()) {
            // A page now in view is asked for when the pane paints.
            if (isVisible())
                viewport()->repaint();
            if (!helper_.Busy())
                return true;
        }
        // Past the time limit it gives up with false; each wait runs a 10 ms nested event loop, so
        // the helper's signals, and any other events, are delivered meanwhile.
        if (clock.elapsed() > ms)
            return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

QString TPdfPane::PageText(int page, int ms)
{
    QString text;
    bool read = false;
    // Only the answer for the asked page counts; text from any other page is ignored.
    const QMetaObject::Connection connection =
        connect(&helper_, &TPdfHelperProcess::PageTextRead, this, [&](int readPage, const QString& pageText) {
            if (readPage == page) {
                text = pageText;
                read = true;
            }
        });
    helper_.RequestText(page);
    QElapsedTimer clock;
    clock.start();
    // The wait ends as soon as the text arrives, the time runs out, or the helper leaves the Ready
    // state; in the last two cases the text stays empty.
    while (!read && helper_.State() == TPdfState::Ready && clock.elapsed() < ms) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // The lambda captures locals by reference, so it is disconnected before they go out of scope.
    disconnect(connection);
    return text;
}

QString TPdfPane::Message() const
{
    // Empty unless the helper failed; a failure of its own password gets a text of its own, and
    // any other failure shows its reason after a colon.
    if (helper_.State() != TPdfState::Failed)
        return {};
    if (helper_.Failure() == TPdfFailure::OwnPassword)
        return tr(kOwnPassword) + QLatin1Char('.');
    return tr(kCannotShow) + QStringLiteral(":\n") + helper_.FailReason() + QLatin1Char('.');
}

void TPdfPane::layoutPages()
{
    const QList<QSizeF>& sizes = helper_.PageSizes();
    // Page sizes come in points, 72 to the inch. At 96 dpi the scale is 1.333, so an A4 page of
    // 595x842 points becomes 793x1123 pixels.
    const double scale = logicalDpiY() / 72.0;
    std::vector<QSize> scaled;
    int width = 0;
    for (const QSizeF& size : sizes) {
        scaled.emplace_back(static_cast<int>(std::lround(size.width() * scale)),
                            static_cast<int>(std::lround(size.height() * scale)));
        width = std::max(width, scaled.back().width());
    }
    // The column is as wide as the widest page plus a margin on each side, and starts one margin
    // down.
    column_ = QSize(width + 2 * kMargin, kMargin);
    pageRects_.clear();
    for (const QSize& size : scaled) {
        // Each page is centred in the wider of column and viewport, but no closer than one margin
        // to the left edge: a 793-pixel page in a 1000-pixel viewport starts at 103.
        const int left = std::max(kMargin, (std::max(column_.width(), viewport()->width()) - size.width()) / 2);
        pageRects_.emplace_back(QPoint(left, column_.height()), size);
        column_.rheight() += size.height() + kSpacing;
    }
    // The last spacing becomes the bottom margin: two pages 1123 high give 6+1126+1126-3+6 = 2261.
    // With no pages the column is empty.
    column_ = scaled.empty() ? QSize() : QSize(column_.width(), column_.height() - kSpacing + kMargin);
    verticalScrollBar()->setRange(0, std::max(0, column_.height() - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setRange(0, std::max(0, column_.width() - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(20);
}

void TPdfPane::dropPages(bool all)
{
    // The visible part, in column coordinates.
    const QRect view(QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()), viewport()->size());
    for (auto it = pages_.begin(); it != pages_.end();) {
        // With all set every image goes; otherwise only those no longer placed or out of view.
        if (all || !placed(it->first) || !pageRect(it->first).intersects(view)) {
            wipeImage(it->second);
            it = pages_.erase(it);
        } else {
            ++it;
        }
    }
    // Only a full drop forgets open requests; otherwise pages still on their way stay asked and
    // are not requested twice.
    if (all)
        asked_.clear();
}

void TPdfPane::pageRendered(int page, const QImage& image)
{
    // Any answer clears the page's request, so a later paint may ask for it again.
    asked_.erase(page);
    QImage copy = image;
    const QRect view(QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()), viewport()->size());
    // An image whose page is gone, whose size no longer matches its rectangle, or which is out of
    // view is not kept; the repaint asks for it again if it is needed.
    if (!placed(page) || copy.size() != pageRect(page).size() || !pageRect(page).intersects(view)) {
        wipeImage(copy);
        viewport()->update();
        return;
    }
    // The page's older image is wiped before the new one takes its place.
    wipeImage(pages_[page]);
    pages_[page] = copy;
    viewport()->update();
}

void TPdfPane::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    if (!painter.isActive())
        return;
    // A failed document shows only its message, in a pen readable on the viewport's background.
    if (helper_.State() == TPdfState::Failed) {
        const QPalette& colours = viewport()->palette();
        painter.setPen(
            readableOn(colours.color(viewport()->backgroundRole()), colours.color(viewport()->foregroundRole())));
        painter.drawText(viewport()->rect().adjusted(kMargin, kMargin, -kMargin, -kMargin),
                         Qt::AlignCenter | Qt::TextWordWrap, Message());
        return;
    }
    const QPoint offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QRect view(offset, viewport()->size());
    // Rectangles run downward, so the first page below the view ends the loop.
    for (int page = 0; placed(page); ++page) {
        const QRect rect = pageRect(page);
        if (rect.top() > view.bottom())
            break;
        if (!rect.intersects(view))
            continue;
        const QRect shown = rect.translated(-offset);
        auto found = pages_.find(page);
        if (found != pages_.end()) {
            painter.drawImage(shown.topLeft(), found->second);
            continue;
        }
        // Until its image arrives the page is white, and it is requested only if no request for it
        // is open.
        painter.fillRect(shown, Qt::white);
        if (asked_.insert(page).second)
            helper_.RequestPage(page, rect.size());
    }
}

void TPdfPane::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Centring depends on the viewport's width, so the layout is redone first; images now out of
    // view are dropped after it.
    layoutPages();
    dropPages(false);
}

void TPdfPane::scrollContentsBy(int, int)
{
    // The scroll distances are not used: the pane drops what left the view, and the repaint asks
    // for what came into it.
    dropPages(false);
    viewport()->update();
}

} // namespace morvel
