// The viewer control: construction, properties, and its sides as the
// document's host and the parser's event sink.
#include "htmlview/widget/page_viewer.h"

#include "htmlview/images/image_cache.h"
#include "htmlview/parse/parse_thread.h"
#include "htmlview/layout/section.h"

#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QThread>
#include <algorithm>

namespace morvel::htmlview {

namespace {

constexpr int HotSpotInterval = 200; // milliseconds
constexpr int AutoScrollInterval = 100;
constexpr int MaxMargin = 200;
constexpr int MaxImageCacheCount = 20;

bool EqualNoCase(const std::string& a, const std::string& b)
{
    return AsciiLower(a) == AsciiLower(b);
}

} // namespace

T32ScrollBar::T32ScrollBar(QWidget* parent)
    : QScrollBar(Qt::Vertical, parent)
{
}

void T32ScrollBar::SetParams(int position, int page, int minimum, int maximum)
{
    if (position == FPosition && page == FPage && minimum == FMin && maximum == FMax)
        return;
    FPosition = position;
    FPage = page;
    FMin = minimum;
    FMax = maximum;
    const QSignalBlocker blocker(this);
    setRange(minimum, std::max(minimum, maximum));
    setValue(position);
}

void T32ScrollBar::SetPosition(int position)
{
    FPosition = position;
    const QSignalBlocker blocker(this);
    setValue(position);
}

TPaintPanel::TPaintPanel(TPageViewer* viewer)
    : QWidget(viewer)
    , FViewer(viewer)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    // A drag the viewer does not handle is ignored and goes on to the parent.
    setAcceptDrops(true);
}

void TPaintPanel::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    FViewer->PaintDocument(painter, event->rect());
}

void TPaintPanel::mousePressEvent(QMouseEvent* event)
{
    FViewer->PanelMouseDown(event);
}

void TPaintPanel::mouseMoveEvent(QMouseEvent* event)
{
    FViewer->PanelMouseMove(event);
    // The window around may want to see the mouse move too.
    event->ignore();
}

void TPaintPanel::mouseReleaseEvent(QMouseEvent* event)
{
    FViewer->PanelMouseUp(event);
}

void TPaintPanel::mouseDoubleClickEvent(QMouseEvent* event)
{
    FViewer->PanelDoubleClick(event);
}

TPageViewer::TPageViewer(QWidget* parent)
    : QWidget(parent)
    , FDoc(*this)
{
    resize(150, 150);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    FPanel = new TPaintPanel(this);
    FVBar = new T32ScrollBar(this);
    FVBar->setSingleStep(VSmallChange);
    FVBar->setFocusPolicy(Qt::NoFocus);
    FVBar->hide();
    FHBar = new QScrollBar(Qt::Horizontal, this);
    FHBar->setSingleStep(HSmallChange);
    FHBar->setFocusPolicy(Qt::NoFocus);
    FHBar->hide();
    connect(FVBar, &QScrollBar::actionTriggered, this, [this](int) { setFocus(); });
    connect(FVBar, &QScrollBar::valueChanged, this, [this](int value) {
        if (!FScrolling)
            ScrollTo(value, true);
    });
    connect(FHBar, &QScrollBar::actionTriggered, this, [this](int) { setFocus(); });
    connect(FHBar, &QScrollBar::valueChanged, this, [this](int value) {
        if (!FScrolling)
            HScrollTo(value);
    });
    FHotSpotTimer.setInterval(HotSpotInterval);
    connect(&FHotSpotTimer, &QTimer::timeout, this, [this] { HotSpotTimerTick(); });
    FAutoScrollTimer.setInterval(AutoScrollInterval);
    connect(&FAutoScrollTimer, &QTimer::timeout, this, [this] { AutoScrollStep(); });
    ResetDocumentDefaults();
    ArrangeScrollBars();
}

TPageViewer::~TPageViewer()
{
    // A parse still running ends before the document it builds goes.
    FThread.reset();
    FHotSpotTimer.stop();
    FAutoScrollTimer.stop();
}

void TPageViewer::ResetDocumentDefaults()
{
    FDoc.SetFonts(FDefFontName, FDefPreFontName, (FOptions & htOverLinksActive) != 0, FDefBackground,
        FDefOverLinkColor | PaletteRelative, FDefVisitedLinkColor | PaletteRelative,
        FDefHotSpotColor | PaletteRelative, FDefFontColor, FDefFontSize);
    FDoc.LinkStyle = (FOptions & htNoLinkUnderline) ? 0 : fsUnderline;
    FDoc.ShowDummyCaret = (FOptions & htShowDummyCaret) != 0;
    FDoc.Charset = FCharSet;
    FDoc.ShowImages = FViewImages;
}

void TPageViewer::SetProcessing(bool on)
{
    if (FProcessing == on)
        return;
    FProcessing = on;
    Events().OnProcessing(on);
}

bool TPageViewer::DocumentReadable() const
{
    return !FThread || FThread->IsWaiting() || FThread->IsFinished();
}

void TPageViewer::RelayoutKeepingPosition()
{
    if (FProcessing || !DocumentReadable())
        return;
    SetProcessing(true);
    const TSavedPosition position = SavedPosition();
    try {
        LayoutDocument();
    } catch (...) {
        SetProcessing(false);
        throw;
    }
    RestorePosition(position);
    FPanel->update();
    SetProcessing(false);
}

// Properties.

void TPageViewer::SetViewImages(bool view)
{
    if (FProcessing || view == FViewImages)
        return;
    FViewImages = view;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FDoc.ShowImages = view;
    if (FDoc.Count() > 0) {
        FDoc.GetBackgroundBitmap();
        RelayoutKeepingPosition();
    }
    QApplication::restoreOverrideCursor();
}

void TPageViewer::SetDefBackground(TColor color)
{
    if (FProcessing)
        return;
    FDefBackground = color;
    if (DocumentReadable())
        FDoc.SetBackground(color);
    FPanel->update();
}

void TPageViewer::SetBorderStyle(THTMLBorderStyle style)
{
    FBorderStyle = style;
    ArrangeScrollBars();
    update();
}

void TPageViewer::SetDefFontName(const std::string& name)
{
    if (EqualNoCase(name, FDefFontName))
        return;
    FDefFontName = name.substr(0, MaxFontNameLength);
    if (!DocumentReadable())
        return;
    FDoc.FontName = FDefFontName;
    FDoc.RefreshFonts();
    if (FDoc.Count() > 0)
        RelayoutKeepingPosition();
}

void TPageViewer::SetDefPreFontName(const std::string& name)
{
    if (EqualNoCase(name, FDefPreFontName))
        return;
    FDefPreFontName = name.substr(0, MaxFontNameLength);
    if (!DocumentReadable())
        return;
    FDoc.PreFontName = FDefPreFontName;
    FDoc.RefreshFonts();
    if (FDoc.Count() > 0)
        RelayoutKeepingPosition();
}

void TPageViewer::SetDefFontSize(int size)
{
    FDefFontSize = std::max(6, size);
    if (!DocumentReadable())
        return;
    FDoc.FontSize = FDefFontSize;
    FDoc.RefreshFonts();
    if (FDoc.Count() > 0)
        RelayoutKeepingPosition();
}

void TPageViewer::SetDefFontColor(TColor color)
{
    FDefFontColor = color;
    if (!DocumentReadable())
        return;
    FDoc.FontColor = color;
    FDoc.RefreshFonts();
    FPanel->update();
}

void TPageViewer::SetDefHotSpotColor(TColor color)
{
    FDefHotSpotColor = color;
    if (DocumentReadable())
        FDoc.HotSpotColor = color | PaletteRelative;
}

void TPageViewer::SetDefVisitedLinkColor(TColor color)
{
    FDefVisitedLinkColor = color;
    if (DocumentReadable())
        FDoc.LinkVisitedColor = color | PaletteRelative;
}

void TPageViewer::SetDefOverLinkColor(TColor color)
{
    FDefOverLinkColor = color;
    if (DocumentReadable())
        FDoc.OverLinkColor = color | PaletteRelative;
}

void TPageViewer::SetImageCacheCount(int count)
{
    FImageCacheCount = std::clamp(count, 0, MaxImageCacheCount);
    ImageCache().SetCacheLimit(FImageCacheCount);
}

void TPageViewer::SetNoSelect(bool noSelect)
{
    FNoSelect = noSelect;
    if (noSelect && DocumentReadable()) {
        FDoc.SelB = -1;
        FDoc.SelE = -1;
        FPanel->update();
    }
}

void TPageViewer::SetScrollBars(TScrollStyle style)
{
    FScrollBars = style;
    if (!FProcessing && FDoc.Count() > 0)
        RelayoutKeepingPosition();
    else
        ArrangeScrollBars();
}

void TPageViewer::SetCharSet(int charset)
{
    FCharSet = charset;
    if (!DocumentReadable())
        return;
    FDoc.Charset = charset;
    FDoc.RefreshFonts();
    if (FDoc.Count() > 0)
        RelayoutKeepingPosition();
}

void TPageViewer::SetMarginHeight(int height)
{
    if (height < 0 || height == FMarginHeight || FProcessing)
        return;
    FMarginHeight = std::min(height, MaxMargin);
    FMarginHeightEff = FMarginHeight;
    RelayoutKeepingPosition();
}

void TPageViewer::SetMarginWidth(int width)
{
    if (width < 0 || width == FMarginWidth || FProcessing)
        return;
    FMarginWidth = std::min(width, MaxMargin);
    FMarginWidthEff = FMarginWidth;
    RelayoutKeepingPosition();
}

void TPageViewer::SetServerRoot(const std::string& root)
{
    std::string trimmed = TrimBlanks(root);
    if (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    FServerRoot = trimmed;
}

void TPageViewer::SetHtOptions(int options)
{
    FOptions = options;
    ArrangeScrollBars();
    if (!DocumentReadable())
        return;
    FDoc.OverLinksActive = (options & htOverLinksActive) != 0;
    FDoc.LinkStyle = (options & htNoLinkUnderline) ? 0 : fsUnderline;
    FDoc.ShowDummyCaret = (options & htShowDummyCaret) != 0;
}

// The document's host.

void TPageViewer::FormSubmit(const TFormSubmission& submission)
{
    FPendingSubmission = submission;
    // The host's handler runs once the click that caused it has unwound.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (Handles(veFormSubmit))
                FEvents->OnFormSubmit(FPendingSubmission);
        },
        Qt::QueuedConnection);
}

void TPageViewer::ControlEntered(TFormControlObj* control)
{
    if (control == nullptr)
        return;
    const int top = Position() - FMarginHeightEff;
    const int height = FPanel->height();
    if (control->YValue >= top && control->YValue <= top + height - 20)
        return;
    SetPosition(control->YValue + FMarginHeightEff - height / 2);
}

void TPageViewer::BackgroundChanged(TSectionList* document)
{
    FBackground = document->Background() | PaletteRelative;
    if (QThread::currentThread() == thread())
        ApplyBackgroundPalette();
    else
        QMetaObject::invokeMethod(this, [this] { ApplyBackgroundPalette(); }, Qt::QueuedConnection);
}

void TPageViewer::ApplyBackgroundPalette()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ToQColor(FBackground));
    setPalette(palette);
    update();
}

void TPageViewer::InvalidatePanel()
{
    FPanel->update();
}

void TPageViewer::InvalidatePanelRect(int x, int y, int width, int height)
{
    FPanel->update(x, y, width, height);
}

void TPageViewer::LayoutErrors(const std::vector<std::string>& messages)
{
    // Shown without a modal loop of its own: layout runs inside one.
    for (const std::string& message : messages) {
        auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Error"), QString::fromStdString(message),
            QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
    }
}

// The parser's events.

void TPageViewer::SetMargins(int width, int height)
{
    if (width >= 0)
        FPendingMarginWidth = width;
    if (height >= 0)
        FPendingMarginHeight = height;
}

void TPageViewer::Include(const std::string& command, std::vector<std::string> params, std::string& text)
{
    if (Handles(veInclude))
        FEvents->OnInclude(command, std::move(params), text);
}

void TPageViewer::SoundRequest(const std::string& src, int loop, bool terminate)
{
    if (Handles(veSoundRequest))
        FEvents->OnSoundRequest(src, loop, terminate);
}

void TPageViewer::Meta(const std::string& httpEq, const std::string& name, const std::string& content)
{
    Events().OnMeta(httpEq, name, content);
    if (!Handles(veMetaRefresh) || !EqualNoCase(httpEq, "refresh"))
        return;
    const size_t semicolon = content.find(';');
    const std::string delayText = TrimBlanks(content.substr(0, semicolon));
    int delay = -1;
    if (!delayText.empty() && delayText.find_first_not_of("0123456789") == std::string::npos && delayText.size() < 9)
        delay = std::stoi(delayText);
    if (delay < 0)
        return;
    FRefreshDelay = std::max(delay, 1);
    const size_t url = AsciiLower(content).find("url=");
    FRefreshUrl = url == std::string::npos ? std::string() : content.substr(url + 4);
}

void TPageViewer::Script(const std::string& name, const std::string& language, std::string script)
{
    if (Handles(veScript))
        FEvents->OnScript(name, language, std::move(script));
}

} // namespace morvel::htmlview
