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
#include "htmlview/parse/viewer_parser_events.h"
#include "htmlview/widget/page_viewer_host.h"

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
#include <string_view>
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
    int Position() const { return position_; }
    int Page() const { return page_; }
    int Max() const { return max_; }

private:
    int position_ = 0;
    int page_ = 0;
    int min_ = 0;
    int max_ = 0;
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
    TPageViewer* viewer_;
};

class TPageViewer : public QWidget {
    Q_OBJECT
public:
    static constexpr int MaxDocWidth = 6000;
    static constexpr int VSmallChange = 16;
    static constexpr int HSmallChange = 15;

    explicit TPageViewer(QWidget* parent = nullptr);
    ~TPageViewer() override;

    // The application's events; null: none. They stay the caller's.
    void SetEvents(TViewerEvents* events) { events_ = events; }
    TViewerEvents& Events() { return events_ ? *events_ : NoViewerEvents(); }

    // Operations of the host.
    void OpenHtmlFile(const std::string& fileName);
    void OpenImageFile(const std::string& fileName);
    // Opens a plain text file, each line as written.
    void OpenTextFile(const std::string& fileName);
    std::string ExpandLinkFileName(const std::string& link);
    virtual void ClearDocument();
    // Whether a followed link to the file opens it: pages (.htm, .html) and
    // pictures (.bmp, .gif, .jpg, .jpeg, .png); any other link does nothing.
    static bool ShowsLinkTarget(const std::string& fileName);
    bool GoToAnchor(const std::string& name);

    // History, newest first.
    const std::vector<std::string>& HistoryFiles() const { return historyFiles_; }
    const std::vector<std::string>& HistoryTitles() const { return historyTitles_; }
    const std::vector<PositionObj>& HistoryPositions() const { return historyPositions_; }
    int HistoryItemIndex() const { return historyIndex_; }
    void SetHistoryItemIndex(int index);
    int HistoryMaxCount() const { return historyMaxCount_; }
    void SetHistoryMaxCount(int count);
    const std::vector<std::string>& VisitedList() const { return visited_; }
    int VisitedMaxCount() const { return visitedMaxCount_; }
    void SetVisitedMaxCount(int count);

    // Properties.
    bool ViewImages() const { return viewImages_; }
    void SetViewImages(bool view);
    TColor DefBackground() const { return defBackground_; }
    void SetDefBackground(TColor color);
    THTMLBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(THTMLBorderStyle style);
    const std::string& DefFontName() const { return defFontName_; }
    void SetDefFontName(const std::string& name);
    const std::string& DefPreFontName() const { return defPreFontName_; }
    void SetDefPreFontName(const std::string& name);
    int DefFontSize() const { return defFontSize_; }
    void SetDefFontSize(int size);
    TColor DefFontColor() const { return defFontColor_; }
    void SetDefFontColor(TColor color);
    TColor DefHotSpotColor() const { return defHotSpotColor_; }
    void SetDefHotSpotColor(TColor color);
    TColor DefVisitedLinkColor() const { return defVisitedLinkColor_; }
    void SetDefVisitedLinkColor(TColor color);
    TColor DefOverLinkColor() const { return defOverLinkColor_; }
    void SetDefOverLinkColor(TColor color);
    int ImageCacheCount() const { return imageCacheCount_; }
    void SetImageCacheCount(int count);
    bool NoSelect() const { return noSelect_; }
    void SetNoSelect(bool noSelect);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle style);
    int CharSet() const { return charSet_; }
    void SetCharSet(int charset);
    int MarginHeight() const { return marginHeight_; }
    void SetMarginHeight(int height);
    int MarginWidth() const { return marginWidth_; }
    void SetMarginWidth(int width);
    const std::string& ServerRoot() const { return serverRoot_; }
    void SetServerRoot(const std::string& root);
    int htOptions() const { return options_; }
    void SetHtOptions(int options);
    // Characters per batch handed to the parse thread; 0 or less: the
    // whole file at once.
    int ParseBatch = 0;

    // The page shown.
    const std::string& CurrentFile() const { return currentFile_; }
    int PageKind() const { return pageKind_; }
    const std::string& DocumentTitle() const { return title_; }
    const std::string& Base() const { return base_; }
    const std::string& BaseTarget() const { return baseTarget_; }
    bool Processing() const { return processing_; }
    TSectionList& Document() { return doc_; }
    const TAnchorList& AnchorNames() const { return anchors_; }
    int DocumentHeight() const { return docHeight_; }
    int DocumentWidth() const { return docWidth_; }
    const std::string& HotSpotUrl() const { return hotSpotUrl_; }
    bool PanMode() const { return panMode_; }
    // The characters selected; empty when nothing is.
    std::string SelText();
    int SelStart() const { return doc_.SelB; }
    int SelLength() const { return doc_.SelE - doc_.SelB; }

    // Scrolling.
    int Position() const;
    void SetPosition(int position);
    int HPosition() const;
    void SetHPosition(int position);
    TSavedPosition SavedPosition() const;
    void RestorePosition(const TSavedPosition& position);

    TPaintPanel* PaintPanel() { return panel_; }
    // The host the document measures and draws text with.
    TPageViewerHost& Host() { return host_; }
    QScrollBar* VScrollBar() const;
    QScrollBar* HScrollBar() const;
    // Parse-thread waits at the end of a batch during the last load.
    int LastLoadSuspendCount() const { return suspendCount_; }
    // Sections laid out by each partial layout of the last load.
    const std::vector<int>& PartialLayoutSections() const { return partialLayouts_; }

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

    // The viewer's client height less twice its effective margin height.
    int ClientHeight() const;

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
    friend class TPageViewerHost;

    // What the document asks through the host.
    void FormSubmit(const TFormSubmission& submission);
    void ControlEntered(TFormControlObj* control);
    void BackgroundChanged(TSectionList* document);
    void LayoutErrors(const std::vector<std::string>& messages);

    // Loading.
    void OpenFileOfKind(const std::string& fileName, int kind);
    void LoadDocumentFile(const std::string& fileName, int kind);
    void StartParse(int kind);
    void FeedParseBatch(std::string_view text, bool last);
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

    bool Handles(TViewerEvent event) const { return events_ && events_->Handles(event); }

    TViewerEvents* events_ = nullptr;
    // The document's host and the parser's events come before the document
    // and the parse thread, which use them until they go.
    TPageViewerHost host_{*this};
    TViewerParserEvents parserEvents_{[this]() -> TViewerEvents& { return Events(); }};
    TPaintPanel* panel_ = nullptr;
    T32ScrollBar* vBar_ = nullptr;
    QScrollBar* hBar_ = nullptr;
    TSectionList doc_;
    TPageParser parser_;
    TAnchorList anchors_;
    std::unique_ptr<TParseThread> thread_;
    QTimer hotSpotTimer_;
    QTimer autoScrollTimer_;

    std::vector<std::string> historyFiles_;
    std::vector<std::string> historyTitles_;
    std::vector<PositionObj> historyPositions_;
    int historyIndex_ = 0;
    int historyMaxCount_ = 0;
    std::vector<std::string> visited_;
    int visitedMaxCount_ = 50;

    std::string currentFile_;
    int pageKind_ = pkHtml;
    std::string title_;
    std::string base_;
    std::string baseTarget_;
    std::string hotSpotUrl_;
    std::string hotSpotTarget_;

    bool viewImages_ = true;
    TColor defBackground_ = clBtnFace;
    THTMLBorderStyle borderStyle_ = htFocused;
    std::string defFontName_ = "Times New Roman";
    std::string defPreFontName_ = "Courier New";
    int defFontSize_ = 12;
    TColor defFontColor_ = clBtnText;
    TColor defHotSpotColor_ = 0xFF0000;
    TColor defVisitedLinkColor_ = 0x800080;
    TColor defOverLinkColor_ = 0xFF0000;
    int imageCacheCount_ = 5;
    bool noSelect_ = false;
    TScrollStyle scrollBars_ = ssBoth;
    int charSet_ = DEFAULT_CHARSET;
    int marginHeight_ = 5;
    int marginWidth_ = 10;
    std::string serverRoot_;
    int options_ = 0;
    // Set by the document, also from the parse thread (BODY BGCOLOR).
    std::atomic<TColor> background_{clBtnFace};

    int docHeight_ = 0;
    int docWidth_ = 0;
    int marginWidthEff_ = 10;
    int marginHeightEff_ = 5;
    int caret_ = 0;
    int selAnchor_ = -1;

    bool processing_ = false;
    bool paintingSuppressed_ = false;
    bool parseDone_ = true;
    bool parseAborted_ = false;
    bool panMode_ = false;
    int panOriginY_ = 0;
    bool leftDown_ = false;
    bool selecting_ = false;
    bool linkJustClicked_ = false;
    bool mouseDownHere_ = false;
    QPoint lastMousePos_;
    bool scrolling_ = false;
    std::exception_ptr pendingError_;
    int suspendCount_ = 0;
    std::vector<int> partialLayouts_;
    TFormSubmission pendingSubmission_;
};

} // namespace morvel::htmlview
