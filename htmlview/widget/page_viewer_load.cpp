// Loading a page: the file read whole, parsed in batches on the parse
// thread, laid out; history, visited links, anchors and link expansion.
#include "htmlview/widget/page_viewer.h"

#include "htmlview/images/image_cache.h"
#include "htmlview/parse/link_helpers.h"
#include "htmlview/parse/parse_thread.h"
#include "htmlview/layout/section.h"
#include "htmlview/layout/table.h"

#include <QCoreApplication>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace morvel::htmlview {

namespace {

constexpr size_t MaxAnchorLength = 255;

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

std::string FolderOf(const std::string& fileName)
{
    const size_t slash = fileName.rfind('/');
    return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

bool FileExists(const std::string& name)
{
    std::error_code error;
    return !name.empty() && std::filesystem::is_regular_file(name, error);
}

std::string ReadWholeFile(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    if (!in)
        throw EInOutError("Can't locate file: " + name);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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
    for (const auto& section : cell) {
        if (section.get() == wanted)
            return true;
        if (const auto* table = dynamic_cast<const ThtmlTable*>(section.get())) {
            if (table->CaptionCell().Cell() != nullptr && HoldsSection(*table->CaptionCell().Cell(), wanted))
                return true;
            for (const auto& row : table->Rows)
                for (int i = 0; i < row->Count(); ++i)
                    if (const TCellObj* obj = row->Items(i); obj != nullptr && obj->Cell() != nullptr
                        && HoldsSection(*obj->Cell(), wanted))
                        return true;
        }
    }
    return false;
}

bool IsPictureLink(const std::string& name)
{
    const std::string extension = UpperExtension(name);
    return extension == ".BMP" || extension == ".GIF" || extension == ".JPG" || extension == ".JPEG"
        || extension == ".PNG";
}

} // namespace

bool TPageViewer::ShowsLinkTarget(const std::string& fileName)
{
    const std::string extension = UpperExtension(fileName);
    return IsPictureLink(fileName) || extension == ".HTM" || extension == ".HTML";
}

// Opening files.

// A file shown in place of another pushes the one it replaces on the history.
void TPageViewer::OpenFileOfKind(const std::string& fileName, int kind)
{
    if (FProcessing || fileName.empty())
        return;
    const std::string prevFile = FCurrentFile;
    const std::string prevTitle = FTitle;
    const int prevKind = FPageKind;
    const TSavedPosition prevPos = SavedPosition();
    LoadDocumentFile(fileName, kind);
    if (FCurrentFile != prevFile || FPageKind != prevKind)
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
    const size_t hash = fileNameIn.find('#');
    const std::string name = fileNameIn.substr(0, hash);
    const std::string anchor
        = hash == std::string::npos ? std::string() : fileNameIn.substr(hash + 1, MaxAnchorLength);
    FRefreshDelay = 0;
    std::string supplied;
    const bool fromHost = Events().OnFileRequest(name, kind == pkImage ? nullptr : &supplied);
    if (!fromHost && !FileExists(name))
        throw EInOutError("Can't locate file: " + name);
    std::string text = kind == pkImage ? "<img src=\"" + name + "\">" : fromHost ? std::move(supplied) : ReadWholeFile(name);
    // A page the host decrypted is plain text in memory: zeroed on every way out.
    struct TTextWipe {
        std::string& Text;
        ~TTextWipe() { ::explicit_bzero(Text.data(), Text.size()); }
    } const wipe{text};
    const std::string prevFile = FCurrentFile;
    FCurrentFile = ExpandFileName(name);
    FPageKind = kind;
    FSuspendCount = 0;
    FPartialLayouts.clear();
    FPendingError = nullptr;

    std::exception_ptr error;
    try {
        if (kind == pkImage) {
            StartParse(pkHtml);
            FeedParseBatch(text, true);
        } else {
            StartParse(kind);
            size_t done = 0;
            do {
                const size_t batch = ParseBatch > 0 ? std::min(size_t(ParseBatch), text.size() - done)
                                                    : text.size() - done;
                const bool last = done + batch >= text.size();
                FeedParseBatch(text.substr(done, batch), last);
                done += batch;
            } while (done < text.size() && !FParseAborted && !FPendingError);
        }
    } catch (...) {
        error = std::current_exception();
    }

    FPaintingSuppressed = false;
    if (FThread) {
        // Whatever happened, the parse gets its last batch and ends.
        FThread->SetMoreMayFollow(false);
        FThread->Resume();
        PumpUntil([this] { return FParseDone; });
        FThread.reset();
    }
    RemarkVisited();
    // The final layout is done: section positions are known.
    if (!(!anchor.empty() && GoToAnchor(anchor))) {
        if (FCurrentFile != prevFile) {
            SetPosition(0);
            SetHPosition(0);
        } else {
            SetPosition(Position());
        }
    }
    FPanel->update();
    SetProcessing(false);
    if (!error)
        error = std::exchange(FPendingError, nullptr);
    if (error)
        std::rethrow_exception(error);
    if (FRefreshDelay > 0 && Handles(veMetaRefresh))
        FEvents->OnMetaRefresh(FRefreshDelay, FRefreshUrl);
}

void TPageViewer::StartParse(int kind)
{
    SetProcessing(true);
    try {
        if (FThread) {
            FParseDone = false;
            FeedParseBatch(std::string(), true);
            PumpUntil([this] { return FParseDone; });
            FThread.reset();
        }
        FRefreshDelay = 0;
        FHotSpotTimer.stop();
        FDoc.ResetDocument();
        ResetDocumentDefaults();
        FDoc.PageFolder = FolderOf(FCurrentFile);
        ImageCache().AgeCache();
        FAnchors.clear();
        FMarginWidthEff = FMarginWidth;
        FMarginHeightEff = FMarginHeight;
        FPendingMarginWidth = -1;
        FPendingMarginHeight = -1;
        FDocHeight = 0;
        FCaret = 0;
        FSelAnchor = -1;
        FHotSpotUrl.clear();
        FHotSpotTarget.clear();
        if (Handles(veSoundRequest))
            FEvents->OnSoundRequest(std::string(), 0, true);
        FThread = std::make_unique<TParseThread>(
            FParser, FDoc, FAnchors, static_cast<TParserEvents*>(this), kind == pkText, this);
        FThread->OnBufferEnd = [this] { HandleBufferEnd(); };
        FThread->OnTerminate = [this] { HandleParseTerminate(); };
        FParseDone = false;
        FParseAborted = false;
        FThread->SetMoreMayFollow(true);
        FThread->Start();
    } catch (...) {
        SetProcessing(false);
        throw;
    }
}

void TPageViewer::FeedParseBatch(const std::string& text, bool last)
{
    if ((text.empty() && !last) || FParseDone || !FThread)
        return;
    PumpUntil([this] { return FParseDone || FParseAborted || (FThread && FThread->IsWaiting()); });
    if (FParseDone || !FThread)
        return;
    // What the parser posted before it began to wait (the partial layout)
    // runs now, while it still waits.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (FParseDone || !FThread)
        return;
    if (FParseAborted || FPendingError) {
        FThread->SetMoreMayFollow(false);
    } else {
        FThread->AppendText(text);
        SetProcessing(true);
        FThread->SetMoreMayFollow(!last);
    }
    FThread->Resume();
}

void TPageViewer::PumpUntil(const std::function<bool()>& done)
{
    while (!done()) {
        if (FThread)
            FThread->RunPendingCall();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (done())
            break;
        if (FThread)
            FThread->WaitForChange(2);
    }
}

void TPageViewer::HandleBufferEnd()
{
    // Only while the parser waits: it may already be reading again.
    if (!FThread || !FThread->IsWaiting())
        return;
    FSuspendCount = FThread->SuspendCount();
    if (FDoc.Count() == 0) {
        FPartialLayouts.push_back(0);
        return;
    }
    try {
        LayoutDocument();
        FPartialLayouts.push_back(FDoc.Count());
        FPanel->update();
    } catch (...) {
        FParseAborted = true;
        FPendingError = std::current_exception();
    }
}

void TPageViewer::HandleParseTerminate()
{
    // The finished thread is released by the load, outside this notice,
    // which runs on an object the thread owns.
    if (FThread)
        FSuspendCount = FThread->SuspendCount();
    if (FDoc.Count() > 0 && !FParseAborted) {
        try {
            LayoutDocument();
        } catch (...) {
            FPendingError = std::current_exception();
        }
        FPanel->update();
    }
    FParseDone = true;
    SetProcessing(false);
}

void TPageViewer::LayoutDocument()
{
    if (const int width = FPendingMarginWidth.exchange(-1); width >= 0)
        FMarginWidthEff = width;
    if (const int height = FPendingMarginHeight.exchange(-1); height >= 0)
        FMarginHeightEff = height;
    FTitle = FParser.Title;
    FBase = FParser.BaseHref;
    FBaseTarget = FParser.BaseTarget;
    FPaintingSuppressed = true;
    const int border = FBorderStyle == htNone ? 1 : 3;
    int width = this->width() - border - 2 * FMarginWidthEff;
    if (FScrollBars == ssVertical || FScrollBars == ssBoth)
        width -= FVBar->sizeHint().width();
    int maxWidth = 0;
    int height = 0;
    try {
        FDoc.GetBackgroundBitmap();
        height = FDoc.LayOut(std::max(width, 0), maxWidth);
    } catch (...) {
        FPaintingSuppressed = false;
        throw;
    }
    FPaintingSuppressed = false;
    FDocWidth = std::min(maxWidth, MaxDocWidth);
    FDocHeight = height
        + (FScrollBars == ssNone || FScrollBars == ssHorizontal ? FMarginHeightEff : 2 * FMarginHeightEff);
    ArrangeScrollBars();
}

int TPageViewer::ClientHeight() const
{
    const int border = FBorderStyle == htNone ? 1 : 3;
    return std::max(this->height() - border - 2 * FMarginHeightEff, 0);
}

void TPageViewer::ClearDocument()
{
    if (FProcessing)
        return;
    FHotSpotTimer.stop();
    FThread.reset();
    FDoc.ResetDocument();
    ResetDocumentDefaults();
    FAnchors.clear();
    FBase.clear();
    FBaseTarget.clear();
    FTitle.clear();
    FDocHeight = 0;
    FDocWidth = 0;
    FCaret = 0;
    FSelAnchor = -1;
    ArrangeScrollBars();
    if (Handles(veSoundRequest))
        FEvents->OnSoundRequest(std::string(), 0, true);
    FPanel->update();
}

// Anchors and links.

bool TPageViewer::GoToAnchor(const std::string& nameIn)
{
    if (nameIn.empty())
        return false;
    std::string name = nameIn.front() == '#' ? nameIn.substr(1) : nameIn;
    const auto found = FAnchors.find(AsciiUpper(name));
    if (found == FAnchors.end() || found->second == nullptr || !HoldsSection(FDoc, found->second))
        return false;
    SetPosition(found->second->YValue + FMarginHeightEff);
    SetHPosition(0);
    MarkVisited(FCurrentFile + "#" + name);
    return true;
}

std::string TPageViewer::ExpandLinkFileName(const std::string& link)
{
    std::string name = UrlToDosName(TrimControl(link));
    if (!name.empty() && name.front() == '/')
        return ExpandFileName(AddServerRoot(name, FServerRoot));
    if (AsciiLower(FBase) == "dospath")
        return name;
    std::string folder;
    if (!FBase.empty())
        folder = FolderOf(UrlToDosName(TrimControl(FBase)));
    else
        folder = FolderOf(FCurrentFile);
    return ExpandFileName(folder + name);
}

bool TPageViewer::HotSpotClickHandled()
{
    bool handled = false;
    Events().OnHotSpotClick(FHotSpotUrl, handled);
    return handled;
}

void TPageViewer::FollowLink()
{
    if (HotSpotClickHandled())
        return;
    const TSavedPosition position = SavedPosition();
    const std::string url = FHotSpotUrl;
    if (!url.empty() && url.front() == '#') {
        if (GoToAnchor(url)) {
            PushHistory(FCurrentFile, FTitle, FPageKind, position);
            MarkVisited(FCurrentFile + url);
        }
        return;
    }
    const size_t hash = url.find('#');
    const std::string anchor = hash == std::string::npos ? std::string() : url.substr(hash);
    const std::string name = ExpandLinkFileName(url.substr(0, hash));
    if (!ShowsLinkTarget(name))
        return;
    if (IsPictureLink(name)) {
        OpenImageFile(name);
        return;
    }
    if (name != FCurrentFile) {
        OpenHtmlFile(name + anchor);
        MarkVisited(name + anchor);
    } else if (GoToAnchor(anchor)) {
        PushHistory(FCurrentFile, FTitle, pkHtml, position);
        MarkVisited(name + anchor);
    }
}

// History.

void TPageViewer::PushHistory(
    const std::string& prevFile, const std::string& prevTitle, int prevKind, const TSavedPosition& prevPos)
{
    if (FHistoryMaxCount < 1 || FCurrentFile.empty())
        return;
    if (prevFile == FCurrentFile && prevKind == FPageKind && prevPos == SavedPosition())
        return;
    if (!FHistoryFiles.empty() && !prevFile.empty()) {
        const size_t at = size_t(FHistoryIndex);
        FHistoryFiles[at] = prevFile;
        FHistoryTitles[at] = prevTitle;
        FHistoryPositions[at] = PositionObj{prevPos, uint8_t(prevKind)};
        FHistoryFiles.erase(FHistoryFiles.begin(), FHistoryFiles.begin() + FHistoryIndex);
        FHistoryTitles.erase(FHistoryTitles.begin(), FHistoryTitles.begin() + FHistoryIndex);
        FHistoryPositions.erase(FHistoryPositions.begin(), FHistoryPositions.begin() + FHistoryIndex);
    }
    FHistoryIndex = 0;
    FHistoryFiles.insert(FHistoryFiles.begin(), FCurrentFile);
    FHistoryTitles.insert(FHistoryTitles.begin(), FTitle);
    FHistoryPositions.insert(FHistoryPositions.begin(), PositionObj{SavedPosition(), uint8_t(FPageKind)});
    if (int(FHistoryFiles.size()) > FHistoryMaxCount) {
        FHistoryFiles.erase(FHistoryFiles.begin() + FHistoryMaxCount);
        FHistoryTitles.erase(FHistoryTitles.begin() + FHistoryMaxCount);
        FHistoryPositions.erase(FHistoryPositions.begin() + FHistoryMaxCount);
    }
    Events().OnHistoryChange();
}

void TPageViewer::SetHistoryItemIndex(int index)
{
    if (index == FHistoryIndex || index < 0 || index >= int(FHistoryFiles.size()) || FProcessing)
        return;
    if (!FCurrentFile.empty()) {
        const size_t old = size_t(FHistoryIndex);
        FHistoryFiles[old] = FCurrentFile;
        FHistoryTitles[old] = FTitle;
        FHistoryPositions[old] = PositionObj{SavedPosition(), uint8_t(FPageKind)};
    }
    const std::string file = FHistoryFiles[size_t(index)];
    const PositionObj position = FHistoryPositions[size_t(index)];
    if (file != FCurrentFile || position.PageKind != FPageKind)
        LoadDocumentFile(file, position.PageKind);
    RestorePosition(position.SavedPos);
    FHistoryIndex = index;
    Events().OnHistoryChange();
}

void TPageViewer::SetHistoryMaxCount(int count)
{
    if (count < 0 || count == FHistoryMaxCount)
        return;
    if (count < FHistoryMaxCount) {
        const bool had = !FHistoryFiles.empty();
        FHistoryFiles.clear();
        FHistoryTitles.clear();
        FHistoryPositions.clear();
        FHistoryIndex = 0;
        if (had)
            Events().OnHistoryChange();
    }
    FHistoryMaxCount = count;
}

// Visited links.

std::string TPageViewer::LinkTargetName(const std::string& url)
{
    if (!url.empty() && url.front() == '#')
        return FCurrentFile + url;
    return ExpandLinkFileName(url);
}

void TPageViewer::SetVisitedMaxCount(int count)
{
    FVisitedMaxCount = std::max(count, 0);
    if (FVisitedMaxCount == 0) {
        FVisited.clear();
        if (DocumentReadable())
            for (TFontObj* run : FDoc.LinkList)
                run->SetVisited(false);
        FPanel->update();
    } else if (int(FVisited.size()) > FVisitedMaxCount) {
        FVisited.resize(size_t(FVisitedMaxCount));
    }
}

void TPageViewer::MarkVisited(const std::string& name)
{
    if (FVisitedMaxCount == 0 || (!FVisited.empty() && FVisited.front() == name))
        return;
    const auto found = std::find(FVisited.begin(), FVisited.end(), name);
    if (found == FVisited.end()) {
        for (TFontObj* run : FDoc.LinkList)
            if (AsciiLower(LinkTargetName(run->UrlTarget.LinkUrl())) == AsciiLower(name))
                run->SetVisited(true);
        FPanel->update();
    } else {
        FVisited.erase(found);
    }
    FVisited.insert(FVisited.begin(), name);
    if (int(FVisited.size()) > FVisitedMaxCount)
        FVisited.resize(size_t(FVisitedMaxCount));
}

void TPageViewer::RemarkVisited()
{
    if (FVisited.empty() || FDoc.LinkList.empty())
        return;
    std::vector<std::string> visited;
    visited.reserve(FVisited.size());
    for (const std::string& name : FVisited)
        visited.push_back(AsciiLower(name));
    for (TFontObj* run : FDoc.LinkList) {
        const std::string target = AsciiLower(LinkTargetName(run->UrlTarget.LinkUrl()));
        if (std::find(visited.begin(), visited.end(), target) != visited.end())
            run->SetVisited(true);
    }
}

} // namespace morvel::htmlview
