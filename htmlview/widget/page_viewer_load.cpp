// Loading a page: the file read whole, parsed in batches on the parse
// thread, laid out; history, visited links, anchors and link expansion.
#include "htmlview/widget/page_viewer.h"

#include "htmlview/images/image_cache.h"
#include "htmlview/base/link_helpers.h"
#include "htmlview/parse/parse_thread.h"
#include "htmlview/layout/section.h"
#include "htmlview/layout/table.h"
#include "crypto/blank_text.h"
#include "crypto/scope_exit.h"

#include <QCoreApplication>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace morvel::htmlview {

namespace {

// The longest anchor taken from a '#' suffix; a longer one is cut to 255 characters before it is
// looked up.
constexpr size_t MaxAnchorLength = 255;

// Makes the name absolute against the working directory and resolves '.' and '..'. If absolute
// fails, the name is only normalized. An empty name stays empty, so an empty current file never
// becomes the working directory.
std::string ExpandFileName(const std::string& name)
{
    if (name.empty())
        return name;
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(name, error);
    if (error)
        path = name;
    return path.lexically_normal().string();
}

// Keeps everything up to and including the last '/', so "docs/a/page.htm" gives "docs/a/". A name
// without '/' gives an empty folder, and links are then resolved against the working directory.
std::string FolderOf(const std::string& fileName)
{
    const size_t slash = fileName.rfind('/');
    return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

// Only regular files count, so a directory or a failed lookup gives false. Passing the error code
// keeps is_regular_file from throwing.
bool FileExists(const std::string& name)
{
    std::error_code error;
    return !name.empty() && std::filesystem::is_regular_file(name, error);
}

// The file is read in binary mode, so its bytes reach the parser with no newline translation.
std::string ReadWholeFile(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    if (!in)
        throw EInOutError("Can't locate file: " + name);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Returns the part from the last dot, upper-cased and at most five characters including the dot.
// For example, "a/pic.jpeg" gives ".JPEG", while "dir.v2/file" gives empty because a '/' follows
// the dot.
std::string UpperExtension(const std::string& name)
{
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.find('/', dot) != std::string::npos)
        return std::string();
    return AsciiUpper(name.substr(dot, 5));
}

// Whether the section still belongs to the cell or a table in it: a table
// that layout dropped took the sections of its cells with it.
bool HoldsSection(const TCell& cell, const TSectionBase* wanted)
{
    // Searches depth first through the cell's sections, going into each table's caption cell and
    // into every cell of every row.
    for (const auto& section : cell) {
        if (section.get() == wanted)
            return true;
        if (const auto* table = dynamic_cast<const ThtmlTable*>(section.get())) {
            if (table->CaptionCell().Cell() != nullptr && HoldsSection(*table->CaptionCell().Cell(), wanted))
                return true;
            for (const auto& row : table->Rows)
                for (int i = 0; i < row->Count(); ++i)
                    if (const TCellObj* obj = row->Items(i);
                        obj != nullptr && obj->Cell() != nullptr && HoldsSection(*obj->Cell(), wanted))
                        return true;
        }
    }
    return false;
}

bool IsPictureLink(const std::string& name)
{
    const std::string extension = UpperExtension(name);
    return extension == ".BMP" || extension == ".GIF" || extension == ".JPG" || extension == ".JPEG" ||
           extension == ".PNG";
}

} // namespace

// Both checks use the upper-cased extension, so case does not matter: "Page.HTM" and "x.Png" both
// open.
bool TPageViewer::ShowsLinkTarget(const std::string& fileName)
{
    const std::string extension = UpperExtension(fileName);
    return IsPictureLink(fileName) || extension == ".HTM" || extension == ".HTML";
}

// Opening files.

// A file shown in place of another pushes the one it replaces on the history.
void TPageViewer::OpenFileOfKind(const std::string& fileName, int kind)
{
    // An open requested while a load runs is dropped without notice.
    if (processing_ || fileName.empty())
        return;
    const std::string prevFile = currentFile_;
    const std::string prevTitle = title_;
    const int prevKind = pageKind_;
    // The previous page is captured before loading, because LoadDocumentFile overwrites the
    // current file, its kind and the position.
    const TSavedPosition prevPos = SavedPosition();
    LoadDocumentFile(fileName, kind);
    // Reopening the same file in the same kind adds no history entry. If LoadDocumentFile throws,
    // the exception passes out and history is left untouched.
    if (currentFile_ != prevFile || pageKind_ != prevKind)
        PushHistory(prevFile, prevTitle, prevKind, prevPos);
}

void TPageViewer::OpenHtmlFile(const std::string& fileName)
{
    OpenFileOfKind(fileName, pkHtml);
}

void TPageViewer::OpenImageFile(const std::string& fileName)
{
    OpenFileOfKind(fileName, pkImage);
}

void TPageViewer::OpenTextFile(const std::string& fileName)
{
    OpenFileOfKind(fileName, pkText);
}

void TPageViewer::LoadDocumentFile(const std::string& fileNameIn, int kind)
{
    // A '#' splits "page.htm#intro" into the file "page.htm" and the anchor "intro". Without a
    // '#', substr(0, npos) keeps the whole name.
    const size_t hash = fileNameIn.find('#');
    const std::string name = fileNameIn.substr(0, hash);
    const std::string anchor = hash == std::string::npos ? std::string() : fileNameIn.substr(hash + 1, MaxAnchorLength);
    parserEvents_.ForgetRefresh();
    std::string supplied;
    // The host may supply the page text itself. An image gets a null buffer because it is shown
    // through a generated img element, so no text is asked for.
    const bool fromHost = Events().OnFileRequest(name, kind == pkImage ? nullptr : &supplied);
    // The file must exist on disk only when the host did not supply it.
    if (!fromHost && !FileExists(name))
        throw EInOutError("Can't locate file: " + name);
    // An image is wrapped in a one-element HTML page and parsed as HTML. A text page goes to the
    // parser in text mode.
    std::string text = kind == pkImage ? "<img src=\"" + name + "\">"
                       : fromHost      ? std::move(supplied)
                                       : ReadWholeFile(name);
    // A page the host decrypted is plain text in memory: zeroed on every way out.
    const TScopeExit wipe([&text] { ::explicit_bzero(text.data(), text.size()); });
    const std::string prevFile = currentFile_;
    currentFile_ = ExpandFileName(name);
    pageKind_ = kind;
    // The previous load's counts are cleared, so LastLoadSuspendCount and PartialLayoutSections
    // describe only this load.
    suspendCount_ = 0;
    partialLayouts_.clear();
    pendingError_ = nullptr;

    std::exception_ptr error;
    try {
        if (kind == pkImage) {
            // The wrapped image page goes as a single last batch, whatever ParseBatch is.
            StartParse(pkHtml);
            FeedParseBatch(text, true);
        } else {
            StartParse(kind);
            size_t done = 0;
            do {
                // For example, 2500 characters with ParseBatch 1000 go as 1000, 1000 and a last
                // 500. With ParseBatch 0 the whole text is one last batch, and an empty file still
                // sends one empty last batch.
                const size_t batch =
                    ParseBatch > 0 ? std::min(size_t(ParseBatch), text.size() - done) : text.size() - done;
                const bool last = done + batch >= text.size();
                FeedParseBatch(std::string_view(text).substr(done, batch), last);
                done += batch;
            } while (done < text.size() && !parseAborted_ && !pendingError_);
        }
    } catch (...) {
        // The exception is kept rather than passed on at once, so the parse thread is still
        // finished and processing is cleared below.
        error = std::current_exception();
    }

    // Painting is allowed again even if a layout threw partway through.
    paintingSuppressed_ = false;
    if (thread_) {
        // Whatever happened, the parse gets its last batch and ends.
        thread_->SetMoreMayFollow(false);
        thread_->Resume();
        // The thread's notices, including the final layout in HandleParseTerminate, run inside
        // this pump. parseDone_ turns true only in that notice.
        PumpUntil([this] { return parseDone_; });
        thread_.reset();
    }
    // Visited marks are applied once the final layout is done.
    RemarkVisited();
    // The final layout is done: section positions are known.
    if (!(!anchor.empty() && GoToAnchor(anchor))) {
        // A new file starts at the top left. A reload of the same file sets its current vertical
        // position again on the new layout.
        if (currentFile_ != prevFile) {
            SetPosition(0);
            SetHPosition(0);
        } else {
            SetPosition(Position());
        }
    }
    panel_->update();
    SetProcessing(false);
    // An error thrown by the loading code takes precedence over one recorded by a layout notice.
    if (!error)
        error = std::exchange(pendingError_, nullptr);
    if (error)
        std::rethrow_exception(error);
    // OnMetaRefresh fires only after a load that did not throw, with the delay and URL the parser
    // recorded.
    if (parserEvents_.RefreshDelay() > 0 && Handles(veMetaRefresh))
        events_->OnMetaRefresh(parserEvents_.RefreshDelay(), parserEvents_.RefreshUrl());
}

// An earlier parse is first told its text is complete and pumped to its end, so two parses never
// share the document.
void TPageViewer::StartParse(int kind)
{
    SetProcessing(true);
    try {
        if (thread_) {
            parseDone_ = false;
            // parseDone_ must be false first, or FeedParseBatch would return without resuming the
            // old thread.
            FeedParseBatch({}, true);
            PumpUntil([this] { return parseDone_; });
            thread_.reset();
        }
        parserEvents_.ForgetRefresh();
        hotSpotTimer_.stop();
        doc_.ResetDocument();
        ResetDocumentDefaults();
        doc_.PageFolder = FolderOf(currentFile_);
        ImageCache().AgeCache();
        anchors_.clear();
        // The effective margins return to the configured ones. A page's own margins arrive through
        // the parser events and are applied at layout.
        marginWidthEff_ = marginWidth_;
        marginHeightEff_ = marginHeight_;
        parserEvents_.ForgetMargins();
        docHeight_ = 0;
        caret_ = 0;
        selAnchor_ = -1;
        hotSpotUrl_.clear();
        hotSpotTarget_.clear();
        // The sound handler gets an empty name whenever a new parse starts, as it does in
        // ClearDocument.
        if (Handles(veSoundRequest))
            events_->OnSoundRequest(std::string(), 0, true);
        thread_ = std::make_unique<TParseThread>(parser_, doc_, anchors_, &parserEvents_, kind == pkText, this);
        thread_->OnBufferEnd = [this] { HandleBufferEnd(); };
        thread_->OnTerminate = [this] { HandleParseTerminate(); };
        parseDone_ = false;
        parseAborted_ = false;
        // The thread starts out expecting more text, and the first FeedParseBatch hands it the
        // first batch.
        thread_->SetMoreMayFollow(true);
        thread_->Start();
    } catch (...) {
        // On failure processing is switched off again, so later opens are not refused.
        SetProcessing(false);
        throw;
    }
}

// Waits until the parser has used up the previous batch and is waiting, then appends the next
// batch and resumes it. An empty batch is ignored unless it is the last, which is how a parse is
// told its text ends.
void TPageViewer::FeedParseBatch(std::string_view text, bool last)
{
    if ((text.empty() && !last) || parseDone_ || !thread_)
        return;
    PumpUntil([this] { return parseDone_ || parseAborted_ || (thread_ && thread_->IsWaiting()); });
    if (parseDone_ || !thread_)
        return;
    // What the parser posted before it began to wait (the partial layout)
    // runs now, while it still waits.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (parseDone_ || !thread_)
        return;
    // After an abort or a recorded layout error the new text is dropped. The thread is only told
    // that nothing more follows, so it finishes.
    if (parseAborted_ || pendingError_) {
        thread_->SetMoreMayFollow(false);
    } else {
        thread_->AppendText(text);
        SetProcessing(true);
        // A last batch clears moreMayFollow, so the parser ends with this text instead of waiting
        // again.
        thread_->SetMoreMayFollow(!last);
    }
    thread_->Resume();
}

// Alternates between running the thread's pending call, processing Qt events and a short wait for
// the thread to change state, until done holds. done is checked again after the events because a
// notice handled there may satisfy it.
void TPageViewer::PumpUntil(const std::function<bool()>& done)
{
    while (!done()) {
        if (thread_)
            thread_->RunPendingCall();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (done())
            break;
        if (thread_)
            thread_->WaitForChange(2);
    }
}

void TPageViewer::HandleBufferEnd()
{
    // Only while the parser waits: it may already be reading again.
    if (!thread_ || !thread_->IsWaiting())
        return;
    // With no sections yet there is nothing to lay out, and a 0 entry records the empty partial
    // layout.
    suspendCount_ = thread_->SuspendCount();
    if (doc_.Count() == 0) {
        partialLayouts_.push_back(0);
        return;
    }
    // A layout failure aborts the parse and is kept for the load to rethrow, instead of being
    // thrown from inside the notice.
    try {
        LayoutDocument();
        partialLayouts_.push_back(doc_.Count());
        panel_->update();
    } catch (...) {
        parseAborted_ = true;
        pendingError_ = std::current_exception();
    }
}

void TPageViewer::HandleParseTerminate()
{
    // The finished thread is released by the load, outside this notice,
    // which runs on an object the thread owns.
    if (thread_)
        suspendCount_ = thread_->SuspendCount();
    // An aborted parse is not laid out again, so the error already recorded stays the one
    // reported.
    if (doc_.Count() > 0 && !parseAborted_) {
        try {
            LayoutDocument();
        } catch (...) {
            pendingError_ = std::current_exception();
        }
        panel_->update();
    }
    // parseDone_ is set last, so the pump in LoadDocumentFile sees the final layout already done.
    parseDone_ = true;
    SetProcessing(false);
}

void TPageViewer::LayoutDocument()
{
    // A negative value means the page set no margin, and the effective one is kept.
    if (const int width = parserEvents_.TakeMarginWidth(); width >= 0)
        marginWidthEff_ = width;
    if (const int height = parserEvents_.TakeMarginHeight(); height >= 0)
        marginHeightEff_ = height;
    title_ = parser_.Title;
    base_ = parser_.BaseHref;
    baseTarget_ = parser_.BaseTarget;
    // paintingSuppressed_ keeps paint events away from the document while LayOut changes it.
    paintingSuppressed_ = true;
    // The border takes 1 pixel with style htNone and 3 otherwise. For example, a 600-wide viewer
    // with margin width 10 and a 16-wide scroll bar lays out at 600 - 3 - 20 - 16 = 561.
    const int border = borderStyle_ == htNone ? 1 : 3;
    int width = this->width() - border - 2 * marginWidthEff_;
    if (scrollBars_ == ssVertical || scrollBars_ == ssBoth)
        width -= vBar_->sizeHint().width();
    int maxWidth = 0;
    int height = 0;
    try {
        doc_.GetBackgroundBitmap();
        height = doc_.LayOut(std::max(width, 0), maxWidth);
    } catch (...) {
        paintingSuppressed_ = false;
        throw;
    }
    paintingSuppressed_ = false;
    // Width is capped at MaxDocWidth. Height gets the top margin, plus the bottom margin when a
    // vertical bar can show.
    docWidth_ = std::min(maxWidth, MaxDocWidth);
    docHeight_ =
        height + (scrollBars_ == ssNone || scrollBars_ == ssHorizontal ? marginHeightEff_ : 2 * marginHeightEff_);
    ArrangeScrollBars();
}

int TPageViewer::ClientHeight() const
{
    // For example, a 400-high viewer with a border and margin height 5 gives 400 - 3 - 10 = 387.
    // The result never goes below 0.
    const int border = borderStyle_ == htNone ? 1 : 3;
    return std::max(this->height() - border - 2 * marginHeightEff_, 0);
}

void TPageViewer::ClearDocument()
{
    // Ignored while a load runs, so a parse never loses its document partway through.
    if (processing_)
        return;
    hotSpotTimer_.stop();
    thread_.reset();
    doc_.ResetDocument();
    ResetDocumentDefaults();
    anchors_.clear();
    base_.clear();
    baseTarget_.clear();
    title_.clear();
    docHeight_ = 0;
    docWidth_ = 0;
    caret_ = 0;
    selAnchor_ = -1;
    ArrangeScrollBars();
    if (Handles(veSoundRequest))
        events_->OnSoundRequest(std::string(), 0, true);
    panel_->update();
}

// Anchors and links.

bool TPageViewer::GoToAnchor(const std::string& nameIn)
{
    if (nameIn.empty())
        return false;
    // Anchors are stored upper-cased, so "#Intro" and "intro" find the same entry, and the leading
    // '#' is optional.
    std::string name = nameIn.front() == '#' ? nameIn.substr(1) : nameIn;
    const auto found = anchors_.find(AsciiUpper(name));
    // An anchor whose section layout dropped along with its table is treated as missing rather
    // than used.
    if (found == anchors_.end() || found->second == nullptr || !HoldsSection(doc_, found->second))
        return false;
    // The section's YValue is offset by the top margin to give the scroll position.
    SetPosition(found->second->YValue + marginHeightEff_);
    SetHPosition(0);
    MarkVisited(currentFile_ + "#" + name);
    return true;
}

std::string TPageViewer::ExpandLinkFileName(const std::string& link)
{
    // A leading '/' roots the link at ServerRoot. A base of "dospath", in any case, returns the
    // link as written. Otherwise the link is relative to the base's folder, or to the current
    // file's folder when there is no base.
    std::string name = UrlToDosName(std::string(TrimBlanks(link)));
    if (!name.empty() && name.front() == '/')
        return ExpandFileName(AddServerRoot(name, serverRoot_));
    if (AsciiLower(base_) == "dospath")
        return name;
    std::string folder;
    if (!base_.empty())
        folder = FolderOf(UrlToDosName(std::string(TrimBlanks(base_))));
    else
        folder = FolderOf(currentFile_);
    return ExpandFileName(folder + name);
}

bool TPageViewer::HotSpotClickHandled()
{
    // handled starts false, so without a handler the viewer follows the link itself.
    bool handled = false;
    Events().OnHotSpotClick(hotSpotUrl_, handled);
    return handled;
}

void TPageViewer::FollowLink()
{
    if (HotSpotClickHandled())
        return;
    // The position is captured before following the link, so the history entry keeps where the
    // user was.
    const TSavedPosition position = SavedPosition();
    const std::string url = hotSpotUrl_;
    // A same-page link such as "#top" only scrolls, and it adds a history entry only if the anchor
    // exists.
    if (!url.empty() && url.front() == '#') {
        if (GoToAnchor(url)) {
            PushHistory(currentFile_, title_, pageKind_, position);
            MarkVisited(currentFile_ + url);
        }
        return;
    }
    const size_t hash = url.find('#');
    const std::string anchor = hash == std::string::npos ? std::string() : url.substr(hash);
    const std::string name = ExpandLinkFileName(url.substr(0, hash));
    // Links to other file types, such as "doc.pdf", do nothing.
    if (!ShowsLinkTarget(name))
        return;
    // A picture opens as an image page, and any anchor is dropped.
    if (IsPictureLink(name)) {
        OpenImageFile(name);
        return;
    }
    // The anchor stays on the name, so the new page scrolls to it and the visited entry records
    // it.
    if (name != currentFile_) {
        OpenHtmlFile(name + anchor);
        MarkVisited(name + anchor);
    } else if (GoToAnchor(anchor)) {
        PushHistory(currentFile_, title_, pkHtml, position);
        MarkVisited(name + anchor);
    }
}

// History.

void TPageViewer::PushHistory(const std::string& prevFile, const std::string& prevTitle, int prevKind,
                              const TSavedPosition& prevPos)
{
    // Nothing is recorded when history is off (a limit below 1) or no page is shown, nor when
    // file, kind and position are all unchanged.
    if (historyMaxCount_ < 1 || currentFile_.empty())
        return;
    if (prevFile == currentFile_ && prevKind == pageKind_ && prevPos == SavedPosition())
        return;
    // Leaving an entry that is not the newest first saves where the user left it, then drops the
    // newer entries in front of it. For example, at index 2 of 5, entries 0 and 1 go and the old
    // entry 2 becomes entry 0 before the new page is inserted.
    if (!historyFiles_.empty() && !prevFile.empty()) {
        const size_t at = size_t(historyIndex_);
        historyFiles_[at] = prevFile;
        historyTitles_[at] = prevTitle;
        historyPositions_[at] = PositionObj{prevPos, uint8_t(prevKind)};
        historyFiles_.erase(historyFiles_.begin(), historyFiles_.begin() + historyIndex_);
        historyTitles_.erase(historyTitles_.begin(), historyTitles_.begin() + historyIndex_);
        historyPositions_.erase(historyPositions_.begin(), historyPositions_.begin() + historyIndex_);
    }
    historyIndex_ = 0;
    historyFiles_.insert(historyFiles_.begin(), currentFile_);
    historyTitles_.insert(historyTitles_.begin(), title_);
    historyPositions_.insert(historyPositions_.begin(), PositionObj{SavedPosition(), uint8_t(pageKind_)});
    // Entries are added one at a time, so removing the single entry past the limit keeps the count
    // at historyMaxCount_.
    if (int(historyFiles_.size()) > historyMaxCount_) {
        historyFiles_.erase(historyFiles_.begin() + historyMaxCount_);
        historyTitles_.erase(historyTitles_.begin() + historyMaxCount_);
        historyPositions_.erase(historyPositions_.begin() + historyMaxCount_);
    }
    Events().OnHistoryChange();
}

void TPageViewer::SetHistoryItemIndex(int index)
{
    // The same index, an index out of range or a running load leave history unchanged.
    if (index == historyIndex_ || index < 0 || index >= int(historyFiles_.size()) || processing_)
        return;
    // The current page's latest position is saved into its slot before leaving it.
    if (!currentFile_.empty()) {
        const size_t old = size_t(historyIndex_);
        historyFiles_[old] = currentFile_;
        historyTitles_[old] = title_;
        historyPositions_[old] = PositionObj{SavedPosition(), uint8_t(pageKind_)};
    }
    const std::string file = historyFiles_[size_t(index)];
    const PositionObj position = historyPositions_[size_t(index)];
    // Only a different file or kind is reloaded, and the same page just scrolls.
    if (file != currentFile_ || position.PageKind != pageKind_)
        LoadDocumentFile(file, position.PageKind);
    RestorePosition(position.SavedPos);
    // The index changes only after a load that did not throw.
    historyIndex_ = index;
    Events().OnHistoryChange();
}

void TPageViewer::SetHistoryMaxCount(int count)
{
    if (count < 0 || count == historyMaxCount_)
        return;
    // Lowering the limit clears history entirely rather than trimming it. Raising it keeps every
    // entry.
    if (count < historyMaxCount_) {
        const bool had = !historyFiles_.empty();
        historyFiles_.clear();
        historyTitles_.clear();
        historyPositions_.clear();
        historyIndex_ = 0;
        if (had)
            Events().OnHistoryChange();
    }
    historyMaxCount_ = count;
}

// Visited links.

std::string TPageViewer::LinkTargetName(const std::string& url)
{
    // A same-page link is keyed by the current file plus its anchor, matching the names GoToAnchor
    // marks.
    if (!url.empty() && url.front() == '#')
        return currentFile_ + url;
    return ExpandLinkFileName(url);
}

void TPageViewer::SetVisitedMaxCount(int count)
{
    // A negative count becomes 0, which turns visited links off and unmarks every link on the
    // page.
    visitedMaxCount_ = std::max(count, 0);
    if (visitedMaxCount_ == 0) {
        visited_.clear();
        // Link runs are touched only while no parse is writing the document.
        if (DocumentReadable())
            for (TFontObj* run : doc_.LinkList)
                run->SetVisited(false);
        panel_->update();
    } else if (int(visited_.size()) > visitedMaxCount_) {
        visited_.resize(size_t(visitedMaxCount_));
    }
}

void TPageViewer::MarkVisited(const std::string& name)
{
    // A name already at the front changes nothing.
    if (visitedMaxCount_ == 0 || (!visited_.empty() && visited_.front() == name))
        return;
    const auto found = std::find(visited_.begin(), visited_.end(), name);
    if (found == visited_.end()) {
        // Only a newly visited name marks link runs, compared without regard to ASCII case. A name
        // already in the list is just moved to the front.
        for (TFontObj* run : doc_.LinkList)
            if (AsciiLower(LinkTargetName(run->UrlTarget.LinkUrl())) == AsciiLower(name))
                run->SetVisited(true);
        panel_->update();
    } else {
        visited_.erase(found);
    }
    visited_.insert(visited_.begin(), name);
    if (int(visited_.size()) > visitedMaxCount_)
        visited_.resize(size_t(visitedMaxCount_));
}

void TPageViewer::RemarkVisited()
{
    if (visited_.empty() || doc_.LinkList.empty())
        return;
    // The list is lower-cased once rather than each name being lowered for every link.
    std::vector<std::string> visited;
    visited.reserve(visited_.size());
    for (const std::string& name : visited_)
        visited.push_back(AsciiLower(name));
    for (TFontObj* run : doc_.LinkList) {
        const std::string target = AsciiLower(LinkTargetName(run->UrlTarget.LinkUrl()));
        if (std::find(visited.begin(), visited.end(), target) != visited.end())
            run->SetVisited(true);
    }
}

} // namespace morvel::htmlview
