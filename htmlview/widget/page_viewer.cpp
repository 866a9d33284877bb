// The viewer control: construction, properties, and its sides as the
// document's host and the parser's event sink.
#include "htmlview/widget/page_viewer.h"

#include "htmlview/images/image_cache.h"
#include "htmlview/parse/parse_thread.h"
#include "htmlview/layout/section.h"
#include "crypto/blank_text.h"

#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QThread>
#include <algorithm>

namespace morvel::htmlview {

namespace {

// The hot-spot timer period in milliseconds. The auto-scroll period below uses the same unit.
constexpr int HotSpotInterval = 200; // milliseconds
constexpr int AutoScrollInterval = 100;
// This is the upper limit for SetMarginHeight and SetMarginWidth.
constexpr int MaxMargin = 200;
// This is the upper limit for SetImageCacheCount.
constexpr int MaxImageCacheCount = 20;

// Names are compared after ASCII lowercasing, so a font name that differs only in case is treated
// as unchanged.
bool EqualNoCase(const std::string& a, const std::string& b)
{
    return AsciiLower(a) == AsciiLower(b);
}

} // namespace

T32ScrollBar::T32ScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent)
{}

void T32ScrollBar::SetParams(int position, int page, int minimum, int maximum)
{
    // The last values are cached, so a repeated call with the same four values does nothing.
    if (position == position_ && page == page_ && minimum == min_ && maximum == max_)
        return;
    position_ = position;
    page_ = page;
    min_ = minimum;
    max_ = maximum;
    const QSignalBlocker blocker(this);
    // The maximum is at least the minimum, so reversed bounds give an empty range. Signals are
    // blocked so the viewer's own update does not come back through valueChanged into ScrollTo.
    setRange(minimum, std::max(minimum, maximum));
    setValue(position);
}

void T32ScrollBar::SetPosition(int position)
{
    // The cache is updated as well, so a later SetParams with this position is still seen as
    // unchanged.
    position_ = position;
    const QSignalBlocker blocker(this);
    setValue(position);
}

TPaintPanel::TPaintPanel(TPageViewer* viewer) : QWidget(viewer), viewer_(viewer)
{
    // The panel paints every pixel itself, so Qt does not clear it before painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves arrive without a button held, which hot-spot tracking depends on.
    setMouseTracking(true);
    // Keyboard focus stays on the viewer rather than the panel.
    setFocusPolicy(Qt::NoFocus);
    // A drag the viewer does not handle is ignored and goes on to the parent.
    setAcceptDrops(true);
}

void TPaintPanel::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // No buffer to draw into: nothing may draw through a painter that never started.
    if (painter.isActive())
        viewer_->PaintDocument(painter, event->rect());
}

void TPaintPanel::mousePressEvent(QMouseEvent* event)
{
    viewer_->PanelMouseDown(event);
}

void TPaintPanel::mouseMoveEvent(QMouseEvent* event)
{
    viewer_->PanelMouseMove(event);
    // The window around may want to see the mouse move too.
    event->ignore();
}

void TPaintPanel::mouseReleaseEvent(QMouseEvent* event)
{
    viewer_->PanelMouseUp(event);
}

void TPaintPanel::mouseDoubleClickEvent(QMouseEvent* event)
{
    viewer_->PanelDoubleClick(event);
}

TPageViewer::TPageViewer(QWidget* parent) : QWidget(parent), doc_(host_)
{
    resize(150, 150);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    panel_ = new TPaintPanel(this);
    vBar_ = new T32ScrollBar(this);
    vBar_->setSingleStep(VSmallChange);
    vBar_->setFocusPolicy(Qt::NoFocus);
    vBar_->hide();
    hBar_ = new QScrollBar(Qt::Horizontal, this);
    hBar_->setSingleStep(HSmallChange);
    hBar_->setFocusPolicy(Qt::NoFocus);
    hBar_->hide();
    // The bars take no focus, so any bar action hands focus back to the viewer.
    connect(vBar_, &QScrollBar::actionTriggered, this, [this](int) { setFocus(); });
    connect(vBar_, &QScrollBar::valueChanged, this, [this](int value) {
        // While scrolling_ is set, value changes are not passed on to ScrollTo.
        if (!scrolling_)
            ScrollTo(value, true);
    });
    connect(hBar_, &QScrollBar::actionTriggered, this, [this](int) { setFocus(); });
    connect(hBar_, &QScrollBar::valueChanged, this, [this](int value) {
        if (!scrolling_)
            HScrollTo(value);
    });
    hotSpotTimer_.setInterval(HotSpotInterval);
    connect(&hotSpotTimer_, &QTimer::timeout, this, [this] { HotSpotTimerTick(); });
    autoScrollTimer_.setInterval(AutoScrollInterval);
    connect(&autoScrollTimer_, &QTimer::timeout, this, [this] { AutoScrollStep(); });
    ResetDocumentDefaults();
    ArrangeScrollBars();
}

TPageViewer::~TPageViewer()
{
    // A parse still running ends before the document it builds goes.
    thread_.reset();
    hotSpotTimer_.stop();
    autoScrollTimer_.stop();
}

void TPageViewer::ResetDocumentDefaults()
{
    // Link and hot-spot colours are ORed with PaletteRelative here and in their setters. The font
    // colour is not.
    doc_.SetFonts(defFontName_, defPreFontName_, (options_ & htOverLinksActive) != 0, defBackground_,
                  defOverLinkColor_ | PaletteRelative, defVisitedLinkColor_ | PaletteRelative,
                  defHotSpotColor_ | PaletteRelative, defFontColor_, defFontSize_);
    doc_.LinkStyle = (options_ & htNoLinkUnderline) ? 0 : fsUnderline;
    doc_.ShowDummyCaret = (options_ & htShowDummyCaret) != 0;
    doc_.Charset = charSet_;
    doc_.ShowImages = viewImages_;
}

void TPageViewer::SetProcessing(bool on)
{
    if (processing_ == on)
        return;
    processing_ = on;
    // The host hears only real changes of the processing state.
    Events().OnProcessing(on);
}

bool TPageViewer::DocumentReadable() const
{
    // A parse thread that is still running may be building doc_. While it does, setters only store
    // their value, which ResetDocumentDefaults applies to the next document.
    return !thread_ || thread_->IsWaiting() || thread_->IsFinished();
}

void TPageViewer::RelayoutKeepingPosition()
{
    // This does nothing during another layout or while a parse is still building the document.
    if (processing_ || !DocumentReadable())
        return;
    SetProcessing(true);
    const TSavedPosition position = SavedPosition();
    // The processing flag is cleared before an exception leaves. A flag left set would make later
    // relayouts and most property setters return early.
    try {
        LayoutDocument();
    } catch (...) {
        SetProcessing(false);
        throw;
    }
    RestorePosition(position);
    panel_->update();
    SetProcessing(false);
}

// Properties.

void TPageViewer::SetViewImages(bool view)
{
    if (processing_ || view == viewImages_)
        return;
    viewImages_ = view;
    // A wait cursor is pushed for the whole change and popped afterwards.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    doc_.ShowImages = view;
    if (doc_.Count() > 0) {
        doc_.GetBackgroundBitmap();
        RelayoutKeepingPosition();
    }
    QApplication::restoreOverrideCursor();
}

void TPageViewer::SetDefBackground(TColor color)
{
    if (processing_)
        return;
    defBackground_ = color;
    if (DocumentReadable())
        doc_.SetBackground(color);
    panel_->update();
}

void TPageViewer::SetBorderStyle(THTMLBorderStyle style)
{
    borderStyle_ = style;
    ArrangeScrollBars();
    update();
}

void TPageViewer::SetDefFontName(const std::string& name)
{
    if (EqualNoCase(name, defFontName_))
        return;
    // The name is compared before it is cut to MaxFontNameLength.
    defFontName_ = name.substr(0, MaxFontNameLength);
    if (!DocumentReadable())
        return;
    doc_.FontName = defFontName_;
    doc_.RefreshFonts();
    if (doc_.Count() > 0)
        RelayoutKeepingPosition();
}

void TPageViewer::SetDefPreFontName(const std::string& name)
{
    if (EqualNoCase(name, defPreFontName_))
        return;
    defPreFontName_ = name.substr(0, MaxFontNameLength);
    if (!DocumentReadable())
        return;
    doc_.PreFontName = defPreFontName_;
    doc_.RefreshFonts();
    if (doc_.Count() > 0)
        RelayoutKeepingPosition();
}

void TPageViewer::SetDefFontSize(int size)
{
    // Sizes below 6 become 6; for example, 3 gives 6.
    defFontSize_ = std::max(6, size);
    if (!DocumentReadable())
        return;
    doc_.FontSize = defFontSize_;
    doc_.RefreshFonts();
    if (doc_.Count() > 0)
        RelayoutKeepingPosition();
}

void TPageViewer::SetDefFontColor(TColor color)
{
    defFontColor_ = color;
    if (!DocumentReadable())
        return;
    doc_.FontColor = color;
    doc_.RefreshFonts();
    panel_->update();
}

void TPageViewer::SetDefHotSpotColor(TColor color)
{
    defHotSpotColor_ = color;
    if (DocumentReadable())
        doc_.HotSpotColor = color | PaletteRelative;
}

void TPageViewer::SetDefVisitedLinkColor(TColor color)
{
    defVisitedLinkColor_ = color;
    if (DocumentReadable())
        doc_.LinkVisitedColor = color | PaletteRelative;
}

void TPageViewer::SetDefOverLinkColor(TColor color)
{
    defOverLinkColor_ = color;
    if (DocumentReadable())
        doc_.OverLinkColor = color | PaletteRelative;
}

void TPageViewer::SetImageCacheCount(int count)
{
    // Counts are clamped to 0 through MaxImageCacheCount; for example, 50 gives 20.
    imageCacheCount_ = std::clamp(count, 0, MaxImageCacheCount);
    ImageCache().SetCacheLimit(imageCacheCount_);
}

void TPageViewer::SetNoSelect(bool noSelect)
{
    noSelect_ = noSelect;
    if (noSelect && DocumentReadable()) {
        // Setting both ends to -1 clears the selection.
        doc_.SelB = -1;
        doc_.SelE = -1;
        panel_->update();
    }
}

void TPageViewer::SetScrollBars(TScrollStyle style)
{
    scrollBars_ = style;
    // A document with content is laid out again. Otherwise only the bars are rearranged.
    if (!processing_ && doc_.Count() > 0)
        RelayoutKeepingPosition();
    else
        ArrangeScrollBars();
}

void TPageViewer::SetCharSet(int charset)
{
    charSet_ = charset;
    if (!DocumentReadable())
        return;
    doc_.Charset = charset;
    doc_.RefreshFonts();
    if (doc_.Count() > 0)
        RelayoutKeepingPosition();
}

void TPageViewer::SetMarginHeight(int height)
{
    if (height < 0 || height == marginHeight_ || processing_)
        return;
    // Negative values are ignored and large ones capped; for example, 350 is stored as 200. The
    // effective margin follows the new value.
    marginHeight_ = std::min(height, MaxMargin);
    marginHeightEff_ = marginHeight_;
    RelayoutKeepingPosition();
}

void TPageViewer::SetMarginWidth(int width)
{
    if (width < 0 || width == marginWidth_ || processing_)
        return;
    marginWidth_ = std::min(width, MaxMargin);
    marginWidthEff_ = marginWidth_;
    RelayoutKeepingPosition();
}

void TPageViewer::SetServerRoot(const std::string& root)
{
    std::string trimmed(TrimBlanks(root));
    // A trailing slash is dropped unless the root is that one character. For example, "/site/"
    // gives "/site", while "/" stays "/".
    if (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    serverRoot_ = trimmed;
}

void TPageViewer::SetHtOptions(int options)
{
    options_ = options;
    // The options are stored and the bars rearranged even while a parse runs. Only the document's
    // own flags wait for DocumentReadable.
    ArrangeScrollBars();
    if (!DocumentReadable())
        return;
    doc_.OverLinksActive = (options & htOverLinksActive) != 0;
    doc_.LinkStyle = (options & htNoLinkUnderline) ? 0 : fsUnderline;
    doc_.ShowDummyCaret = (options & htShowDummyCaret) != 0;
}

// The document's host.

void TPageViewer::FormSubmit(const TFormSubmission& submission)
{
    // The submission is copied, since the queued call runs after the caller's data may be gone.
    pendingSubmission_ = submission;
    // The host's handler runs once the click that caused it has unwound.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Whether the application handles submissions is checked when the call runs, not when
            // it is queued.
            if (Handles(veFormSubmit))
                events_->OnFormSubmit(pendingSubmission_);
        },
        Qt::QueuedConnection);
}

void TPageViewer::ControlEntered(TFormControlObj* control)
{
    if (control == nullptr)
        return;
    // top is the document y at the panel's top edge. For example, Position 500 and margin 10 give
    // top 490, and with height 300 a control at 800 lies below 770. It is then centred with
    // SetPosition(800 + 10 - 150) = 660.
    const int top = Position() - marginHeightEff_;
    const int height = panel_->height();
    if (control->YValue >= top && control->YValue <= top + height - 20)
        return;
    SetPosition(control->YValue + marginHeightEff_ - height / 2);
}

void TPageViewer::BackgroundChanged(TSectionList* document)
{
    // The colour is stored on any thread, but the palette is applied only on the viewer's thread,
    // through a queued call otherwise.
    background_ = document->Background() | PaletteRelative;
    if (QThread::currentThread() == thread())
        ApplyBackgroundPalette();
    else
        QMetaObject::invokeMethod(
            this, [this] { ApplyBackgroundPalette(); }, Qt::QueuedConnection);
}

void TPageViewer::ApplyBackgroundPalette()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ToQColor(background_));
    setPalette(palette);
    update();
}

void TPageViewer::LayoutErrors(const std::vector<std::string>& messages)
{
    // Shown without a modal loop of its own: layout runs inside one.
    for (const std::string& message : messages) {
        // Each message gets its own non-modal box, which is deleted when it is closed.
        auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Error"), QString::fromStdString(message),
                                    QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
    }
}

} // namespace morvel::htmlview
