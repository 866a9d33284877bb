// The viewer control: shows one local HTML page, plain text or picture at a
// time. It reads the file whole, has it parsed on a background thread in
// batches, lays the document out and paints it, scrolls, follows links,
// keeps a page history and the visited links, lets the user select text,
// and asks its host for every image through OnImageRequest.
//
// Events go to the application's TViewerEvents: whether it handles one
// changes what the viewer does (an image request handler replaces loading
// from files, a form-submit handler enables submitting, and so on).
#pragma once

#include "htmlview/layout/document.h"
#include "htmlview/parse/html_parser.h"
#include "htmlview/widget/qt_text_host.h"
#include "htmlview/widget/widget_host.h"

#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace morvel::htmlview {

class TPageViewer;
class TParseThread;

// The file to show does not exist.
class EInOutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum THTMLBorderStyle : int { htFocused, htNone, htSingle };
enum TScrollStyle : int { ssNone, ssHorizontal, ssVertical, ssBoth };
enum ThtmlViewerOption : int {
    htOverLinksActive = 1,
    htNoLinkUnderline = 2,
    htShowDummyCaret = 4,
    htShowVScroll = 8,
};
enum TPageKind : uint8_t { pkHtml = 0, pkText = 1, pkImage = 2 };

// A history entry's scroll position: the section at the top and the
// offset into it, neither of them limited to 16 bits.
struct TSavedPosition {
    int Section = 0;
    int Offset = 0;
    friend bool operator==(const TSavedPosition&, const TSavedPosition&) = default;
};

struct PositionObj {
    TSavedPosition SavedPos;
    uint8_t PageKind = pkHtml;
};

// The 32-bit vertical scroll bar: it keeps its own copy of position, page
// and range, and sets them only when they change.
class T32ScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit T32ScrollBar(QWidget* parent);
    // min..max is the range of positions (max = content - page).
    void SetParams(int position, int page, int minimum, int maximum);
    void SetPosition(int position);
    int Position() const { return FPosition; }
    int Page() const { return FPage; }
    int Max() const { return FMax; }

private:
    int FPosition = 0;
    int FPage = 0;
    int FMin = 0;
    int FMax = 0;
};

// The child that shows the page.
class TPaintPanel : public QWidget {
    Q_OBJECT
public:
    explicit TPaintPanel(TPageViewer* viewer);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    TPageViewer* FViewer;
};

class TPageViewer : public QWidget, public TQtTextHost, public TWidgetHost, private TParserEvents {
    Q_OBJECT
public:
    static constexpr int MaxDocWidth = 6000;
    static constexpr int VSmallChange = 16;
    static constexpr int HSmallChange = 15;

    explicit TPageViewer(QWidget* parent = nullptr);
    ~TPageViewer() override;

    // The application's events; null: none. They stay the caller's.
    void SetEvents(TViewerEvents* events) { FEvents = events; }
    TViewerEvents& Events() override { return FEvents ? *FEvents : NoViewerEvents(); }

    // Operations of the host.
    void OpenHtmlFile(const std::string& fileName);
    void OpenImageFile(const std::string& fileName);
    // Opens a plain text file, each line as written.
    void OpenTextFile(const std::string& fileName);
    std::string ExpandLinkFileName(const std::string& link) override;
    virtual void ClearDocument();
    // Whether a followed link to the file opens it: pages (.htm, .html) and
    // pictures (.bmp, .gif, .jpg, .jpeg, .png); any other link does nothing.
    static bool ShowsLinkTarget(const std::string& fileName);
    bool GoToAnchor(const std::string& name);

    // History, newest first.
    const std::vector<std::string>& HistoryFiles() const { return FHistoryFiles; }
    const std::vector<std::string>& HistoryTitles() const { return FHistoryTitles; }
    const std::vector<PositionObj>& HistoryPositions() const { return FHistoryPositions; }
    int HistoryItemIndex() const { return FHistoryIndex; }
    void SetHistoryItemIndex(int index);
    int HistoryMaxCount() const { return FHistoryMaxCount; }
    void SetHistoryMaxCount(int count);
    const std::vector<std::string>& VisitedList() const { return FVisited; }
    int VisitedMaxCount() const { return FVisitedMaxCount; }
    void SetVisitedMaxCount(int count);

    // Properties.
    bool ViewImages() const { return FViewImages; }
    void SetViewImages(bool view);
    TColor DefBackground() const { return FDefBackground; }
    void SetDefBackground(TColor color);
    THTMLBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(THTMLBorderStyle style);
    const std::string& DefFontName() const { return FDefFontName; }
    void SetDefFontName(const std::string& name);
    const std::string& DefPreFontName() const { return FDefPreFontName; }
    void SetDefPreFontName(const std::string& name);
    int DefFontSize() const { return FDefFontSize; }
    void SetDefFontSize(int size);
    TColor DefFontColor() const { return FDefFontColor; }
    void SetDefFontColor(TColor color);
    TColor DefHotSpotColor() const { return FDefHotSpotColor; }
    void SetDefHotSpotColor(TColor color);
    TColor DefVisitedLinkColor() const { return FDefVisitedLinkColor; }
    void SetDefVisitedLinkColor(TColor color);
    TColor DefOverLinkColor() const { return FDefOverLinkColor; }
    void SetDefOverLinkColor(TColor color);
    int ImageCacheCount() const { return FImageCacheCount; }
    void SetImageCacheCount(int count);
    bool NoSelect() const { return FNoSelect; }
    void SetNoSelect(bool noSelect);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle style);
    int CharSet() const { return FCharSet; }
    void SetCharSet(int charset);
    int MarginHeight() const { return FMarginHeight; }
    void SetMarginHeight(int height);
    int MarginWidth() const { return FMarginWidth; }
    void SetMarginWidth(int width);
    const std::string& ServerRoot() const { return FServerRoot; }
    void SetServerRoot(const std::string& root);
    int htOptions() const { return FOptions; }
    void SetHtOptions(int options);
    // Characters per batch handed to the parse thread; 0 or less: the
    // whole file at once.
    int ParseBatch = 0;

    // The page shown.
    const std::string& CurrentFile() const { return FCurrentFile; }
    int PageKind() const { return FPageKind; }
    const std::string& DocumentTitle() const { return FTitle; }
    const std::string& Base() const { return FBase; }
    const std::string& BaseTarget() const { return FBaseTarget; }
    bool Processing() const { return FProcessing; }
    TSectionList& Document() { return FDoc; }
    const TAnchorList& AnchorNames() const { return FAnchors; }
    int DocumentHeight() const { return FDocHeight; }
    int DocumentWidth() const { return FDocWidth; }
    const std::string& HotSpotUrl() const { return FHotSpotUrl; }
    bool PanMode() const { return FPanMode; }
    // The characters selected; empty when nothing is.
    std::string SelText();
    int SelStart() const { return FDoc.SelB; }
    int SelLength() const { return FDoc.SelE - FDoc.SelB; }

    // Scrolling.
    int Position() const;
    void SetPosition(int position);
    int HPosition() const;
    void SetHPosition(int position);
    TSavedPosition SavedPosition() const;
    void RestorePosition(const TSavedPosition& position);

    TPaintPanel* PaintPanel() override { return FPanel; }
    QScrollBar* VScrollBar() const;
    QScrollBar* HScrollBar() const;
    // Parse-thread waits at the end of a batch during the last load.
    int LastLoadSuspendCount() const { return FSuspendCount; }
    // Sections laid out by each partial layout of the last load.
    const std::vector<int>& PartialLayoutSections() const { return FPartialLayouts; }

    // The paint panel's hooks.
    virtual void PaintDocument(QPainter& painter, const QRect& clip);
    virtual void PanelMouseDown(QMouseEvent* event);
    virtual void PanelMouseMove(QMouseEvent* event);
    virtual void PanelMouseUp(QMouseEvent* event);
    void PanelDoubleClick(QMouseEvent* event);
    // Drags over the panel go to OnDragOver and OnDragDrop while handled;
    // otherwise they pass on to the widgets around.
    void PanelDragOver(QDragMoveEvent* event, TDragState state);
    void PanelDragLeave();
    void PanelDrop(QDropEvent* event);

    // TViewerHost.
    void FormSubmit(const TFormSubmission& submission) override;
    void ControlEntered(TFormControlObj* control) override;
    void BackgroundChanged(TSectionList* document) override;
    void InvalidatePanel() override;
    void InvalidatePanelRect(int x, int y, int width, int height) override;
    void LayoutErrors(const std::vector<std::string>& messages) override;
    int ClientHeight() const override;

protected:
    virtual void FollowLink();
    // OnHotSpotClick with the current hot spot; its Handled.
    bool HotSpotClickHandled();

    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Loading.
    void OpenFileOfKind(const std::string& fileName, int kind);
    void LoadDocumentFile(const std::string& fileName, int kind);
    void StartParse(int kind);
    void FeedParseBatch(const std::string& text, bool last);
    void PumpUntil(const std::function<bool()>& done);
    void HandleBufferEnd();
    void HandleParseTerminate();
    void LayoutDocument();
    void ResetDocumentDefaults();
    // The document may be read: no parse runs, or it waits for text.
    bool DocumentReadable() const;
    void SetProcessing(bool on);
    void RelayoutKeepingPosition();
    // The document's scroll offset, set only while nothing else reads it.
    void ApplyYOffset();
    void ApplyBackgroundPalette();

    // History and visited links.
    void PushHistory(const std::string& prevFile, const std::string& prevTitle, int prevKind,
        const TSavedPosition& prevPos);
    void MarkVisited(const std::string& name);
    void RemarkVisited();
    std::string LinkTargetName(const std::string& url);

    // Scrolling and layout of the parts.
    void ArrangeScrollBars();
    void ScrollTo(int position, bool scrollWindow);
    void HScrollTo(int position);
    int MaxVPosition() const;
    int MaxHPosition() const;
    int BorderWidth() const;

    // Mouse.
    int DocY(int panelY) const;
    bool PointInDocument(const QPoint& point, TFormControlObj*& control, TUrlTarget& target);
    void ExtendSelection(const QPoint& point);
    std::string WordAt(int pos, int* start = nullptr, int* end = nullptr);
    void EndPanMode();
    void StartAutoScroll();
    void AutoScrollStep();
    bool AutoScrollWanted() const;
    void HotSpotTimerTick();
    void DrawBackground(QPainter& painter, const QRect& clip);
    void ShowError(const std::string& message);
    void SetHotSpot(const std::string& url, const std::string& target);

    // TParserEvents (the parser's side; runs as said there).
    bool IsViewer() const override { return true; }
    void SetMargins(int width, int height) override;
    bool HasInclude() const override { return FEvents && FEvents->Handles(veInclude); }
    void Include(const std::string& command, std::vector<std::string> params, std::string& text) override;
    bool HasSoundRequest() const override { return FEvents && FEvents->Handles(veSoundRequest); }
    void SoundRequest(const std::string& src, int loop, bool terminate) override;
    void Meta(const std::string& httpEq, const std::string& name, const std::string& content) override;
    bool HasScript() const override { return FEvents && FEvents->Handles(veScript); }
    void Script(const std::string& name, const std::string& language, std::string script) override;

    bool Handles(TViewerEvent event) const { return FEvents && FEvents->Handles(event); }

    TViewerEvents* FEvents = nullptr;
    TPaintPanel* FPanel = nullptr;
    T32ScrollBar* FVBar = nullptr;
    QScrollBar* FHBar = nullptr;
    TSectionList FDoc;
    TPageParser FParser;
    TAnchorList FAnchors;
    std::unique_ptr<TParseThread> FThread;
    QTimer FHotSpotTimer;
    QTimer FAutoScrollTimer;

    std::vector<std::string> FHistoryFiles;
    std::vector<std::string> FHistoryTitles;
    std::vector<PositionObj> FHistoryPositions;
    int FHistoryIndex = 0;
    int FHistoryMaxCount = 0;
    std::vector<std::string> FVisited;
    int FVisitedMaxCount = 50;

    std::string FCurrentFile;
    int FPageKind = pkHtml;
    std::string FTitle;
    std::string FBase;
    std::string FBaseTarget;
    std::string FHotSpotUrl;
    std::string FHotSpotTarget;
    int FRefreshDelay = 0;
    std::string FRefreshUrl;

    bool FViewImages = true;
    TColor FDefBackground = clBtnFace;
    THTMLBorderStyle FBorderStyle = htFocused;
    std::string FDefFontName = "Times New Roman";
    std::string FDefPreFontName = "Courier New";
    int FDefFontSize = 12;
    TColor FDefFontColor = clBtnText;
    TColor FDefHotSpotColor = 0xFF0000;
    TColor FDefVisitedLinkColor = 0x800080;
    TColor FDefOverLinkColor = 0xFF0000;
    int FImageCacheCount = 5;
    bool FNoSelect = false;
    TScrollStyle FScrollBars = ssBoth;
    int FCharSet = DEFAULT_CHARSET;
    int FMarginHeight = 5;
    int FMarginWidth = 10;
    std::string FServerRoot;
    int FOptions = 0;
    // Set by the document, also from the parse thread (BODY BGCOLOR).
    std::atomic<TColor> FBackground{clBtnFace};
    // BODY margins the parse thread found, taken over by the next layout.
    std::atomic<int> FPendingMarginWidth{-1};
    std::atomic<int> FPendingMarginHeight{-1};

    int FDocHeight = 0;
    int FDocWidth = 0;
    int FMarginWidthEff = 10;
    int FMarginHeightEff = 5;
    int FCaret = 0;
    int FSelAnchor = -1;

    bool FProcessing = false;
    bool FPaintingSuppressed = false;
    bool FParseDone = true;
    bool FParseAborted = false;
    bool FPanMode = false;
    int FPanOriginY = 0;
    bool FLeftDown = false;
    bool FSelecting = false;
    bool FLinkJustClicked = false;
    bool FMouseDownHere = false;
    QPoint FLastMousePos;
    bool FScrolling = false;
    std::exception_ptr FPendingError;
    int FSuspendCount = 0;
    std::vector<int> FPartialLayouts;
    TFormSubmission FPendingSubmission;
};

} // namespace morvel::htmlview
