/*
 * Shares a list of name=value lines among processes of the same user through files in the runtime
 * folder: a lock file, a strings file, an app-list file of live process ids, and one datagram
 * socket per instance. OpenMap joins or starts the map under the lock, and PublishStrings and
 * PublishAppList write under that lock and tell each other instance by socket. Incoming messages
 * make the receiver reload the strings or the list. While open and published, the lines are held
 * only in the mapped file; a local copy holds changes not yet published and holds the lines while
 * the map is closed. The map opens on creation or on the owner window's first show, activation or
 * paint, as chosen; CloseMap removes every file when the last live instance leaves.
 */
#include "components/widgets/share_map/share_map.h"

#include "components/base/runtime_folder.h"
#include "components/base/share_map_files.h"
#include "crypto/ascii_case.h"

#include <QEvent>
#include <QSocketNotifier>
#include <QWidget>

#include <unistd.h>

#include <string.h>

#include <algorithm>
#include <cstdio>
#include <random>

namespace morvel {

namespace {

// Size the app-list file is opened with.
constexpr std::size_t kAppListSize = 2000;
// Longest name SetMapName takes.
constexpr std::size_t kMaxNameLength = 245;
// Tells the receiver to reload the strings file (loadStrings).
constexpr const char* kSynchNow = "-Synch-Now";
// Tells the receiver to reload the instance list (loadAppList).
constexpr const char* kHandles = "-Handles";

// Messages carried by the EShareMap errors thrown below.
const char* const kOwnerMustBeForm = "Owner must be TForm";
const char* const kCannotCreateMapping = "Unable to create file mapping!";
const char* const kCannotMapView = "Unable to map view of buffer!";
const char* const kCannotCreateMessage = "Could not create message!";
const char* const kCannotCreateMutex = "Unable to create Mutex!";
const char* const kStringsTooLarge = "Can't write Strings. Strings are too large!";

// Lines as the string list writes them: each ended by CR LF.
std::string joinLines(const std::vector<std::string>& lines)
{
    // e.g. {"a", "b"} gives "a\r\nb\r\n", and an empty list gives an empty text.
    std::string text;
    for (const std::string& line : lines)
        text.append(line).append("\r\n");
    return text;
}

// CR, LF and CR LF each end a line; a last line end adds no empty line.
std::vector<std::string> splitLines(std::string_view text)
{
    // e.g. "a\n\nb" gives {"a", "", "b"}, and "a\r\n" gives {"a"}; "\n\r" counts as two line ends.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        lines.emplace_back(text.substr(start, end - start));
        start = end;
        if (start < text.size() && text[start] == '\r')
            ++start;
        if (start < text.size() && text[start] == '\n')
            ++start;
    }
    return lines;
}

// Index of the first line "name=...", or -1.
std::ptrdiff_t indexOfName(const std::vector<std::string>& lines, std::string_view name)
{
    // Names are compared with SameText; a line without '=' never matches.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::size_t separator = lines[i].find('=');
        if (separator != std::string::npos && SameText(std::string_view(lines[i]).substr(0, separator), name))
            return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

// Positive decimal process ids, sorted as text, each once.
std::vector<std::string> parseInstanceList(std::string_view text)
{
    std::vector<std::string> ids;
    for (std::string& line : splitLines(text)) {
        // Up to 10 digits with no leading zero, so "0" and "007" are dropped. Sorting as text puts
        // "10" before "9"; the sort must come before unique, which only drops neighbours.
        const bool digits = !line.empty() && line.size() <= 10 &&
                            std::all_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (digits && line.front() != '0')
            ids.push_back(std::move(line));
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// Default name of a new instance, so unrelated instances share nothing until a name is set.
std::string randomMapName()
{
    std::random_device seed;
    std::mt19937 generator(seed());
    std::uniform_int_distribution<int> letter(0, 26);
    std::string name = "ShareMap-";
    for (int i = 0; i < 11; ++i)
        name += static_cast<char>(letter(generator) + 65);
    return name;
}

// The same name always gives the same 16 hex digits, so every instance folds a long name to the
// same socket path.
std::string hashedName(const std::string& name)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (unsigned char c : name)
        hash = (hash ^ c) * 0x100000001b3ULL;
    // 16 hex digits plus the terminating zero.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

} // namespace

// The check throws before the filter is installed. The filter lets the map open on the owner's
// events.
TShareMap::TShareMap(QWidget* owner)
    : QObject(owner), owner_(owner), mapName_(randomMapName()), ownId_(std::to_string(getpid()))
{
    if (owner == nullptr || !owner->isWindow())
        throw EShareMap(kOwnerMustBeForm);
    owner->installEventFilter(this);
}

TShareMap::~TShareMap()
{
    // Keeps CloseMap from emitting signals or publishing while the object is being torn down.
    destroying_ = true;
    try {
        CloseMap();
    } catch (...) {
        // Nothing can be reported from here; the files go with the last instance.
    }
    // Runs even when CloseMap threw partway, so no file or socket stays held.
    closeFiles();
    if (owner_)
        owner_->removeEventFilter(this);
}

std::string TShareMap::MapFolder()
{
    return UserRuntimeFolder();
}

void TShareMap::SetMapName(const std::string& name)
{
    // Ignored while open, since the files already opened carry the old name; bad names are ignored
    // without an error.
    if (open_ || name == mapName_)
        return;
    // The name becomes file names in the runtime folder: nothing that leaves it.
    if (name.empty() || name.size() > kMaxNameLength || name == "." || name == ".." ||
        name.find_first_of(std::string_view("/\0", 2)) != std::string::npos)
        return;
    mapName_ = name;
}

void TShareMap::SetMaxSize(std::uint32_t size)
{
    if (open_)
        return;
    // The mapping size must hold the current lines plus one byte, and never be less than 32. e.g.
    // {"a=1"} needs 6 bytes, so SetMaxSize(10) gives 32.
    const std::size_t needed = std::max<std::size_t>(32, joinLines(mapStrings_).size() + 1);
    maxSize_ = static_cast<std::uint32_t>(std::max<std::size_t>(size, needed));
}

void TShareMap::checkFits(const std::vector<std::string>& lines) const
{
    // The same one-byte margin that SetMaxSize keeps.
    if (joinLines(lines).size() + 1 > maxSize_)
        throw EShareMap(kStringsTooLarge);
}

void TShareMap::SetMapStrings(const std::vector<std::string>& lines)
{
    // Compared as joined text, so setting the same lines again publishes nothing.
    if (joinLines(lines) == joinLines(currentLines()))
        return;
    checkFits(lines);
    changeStrings(lines);
}

std::string TShareMap::GetMapValue(std::string_view name) const
{
    const std::vector<std::string> lines = currentLines();
    const std::ptrdiff_t index = indexOfName(lines, name);
    if (index < 0)
        return {};
    const std::string& line = lines[static_cast<std::size_t>(index)];
    // Text after the first '='. A missing name and an empty value both give an empty string.
    return line.substr(line.find('=') + 1);
}

void TShareMap::SetMapValue(std::string_view name, std::string_view value)
{
    // A missing name reads as empty, so an empty value for a missing name returns here. This is
    // why index is never negative in the erase below.
    if (GetMapValue(name) == value)
        return;
    std::vector<std::string> lines = currentLines();
    const std::ptrdiff_t index = indexOfName(lines, name);
    if (value.empty()) {
        lines.erase(lines.begin() + index);
    } else {
        std::string line = std::string(name) + "=" + std::string(value);
        if (index >= 0)
            lines[static_cast<std::size_t>(index)] = std::move(line);
        else
            lines.push_back(std::move(line));
    }
    checkFits(lines);
    changeStrings(std::move(lines));
}

std::vector<std::string> TShareMap::currentLines() const
{
    // When the lines are held only in the mapped file, they are read from it under the lock and
    // the read text is wiped afterwards.
    if (!linesInBlock_ || !strings_ || !strings_->IsMapped())
        return mapStrings_;
    std::string text;
    {
        TShareLockGuard guard(*lock_, false);
        text = strings_->ReadText();
    }
    std::vector<std::string> lines = splitLines(text);
    ::explicit_bzero(text.data(), text.size());
    return lines;
}

void TShareMap::keepLinesInBlock()
{
    // After a publish the local copy is wiped, so the lines are held only in the mapped file.
    for (std::string& line : mapStrings_)
        ::explicit_bzero(line.data(), line.size());
    mapStrings_.clear();
    linesInBlock_ = true;
}

void TShareMap::changeStrings(std::vector<std::string> lines)
{
    // The local copy becomes the current lines until it is published. With autoSynchronize off, it
    // stays local until PublishStrings is called.
    mapStrings_ = std::move(lines);
    linesInBlock_ = false;
    if (open_ && autoSynchronize_ && !destroying_)
        PublishStrings();
}

// The handler runs after the load is over, so that its own changes are
// published as usual instead of being taken for another load.
void TShareMap::takeLoadedStrings(std::vector<std::string> lines)
{
    mapStrings_ = std::move(lines);
    // While open, the file already holds what was loaded, so the copy is dropped again.
    if (open_ && strings_ && strings_->IsMapped())
        keepLinesInBlock();
    if (!destroying_)
        emit OnUpdate();
}

void TShareMap::SetAutoSynchronize(bool value)
{
    if (value == autoSynchronize_)
        return;
    autoSynchronize_ = value;
    // Switching it on publishes changes made while it was off.
    if (value && open_)
        PublishStrings();
}

void TShareMap::Loaded()
{
    // Other open modes are handled in eventFilter.
    if (openMapWhen_ == omOnCreate)
        OpenMap();
}

std::string TShareMap::path(std::string_view suffix) const
{
    // e.g. folder F, name M and suffix ".Mtx" give "F/M.Mtx".
    return folder_ + "/" + mapName_ + std::string(suffix);
}

std::string TShareMap::socketPath(const std::string& pid) const
{
    std::string full = path("-" + pid);
    if (TInstanceSocket::FitsAddress(full))
        return full;
    // A long name still needs a socket address (108 bytes): every instance
    // folds it the same way.
    return folder_ + "/" + hashedName(mapName_) + "-" + pid;
}

std::vector<std::string> TShareMap::liveInstances(const std::string& text) const
{
    std::vector<std::string> live;
    for (std::string& id : parseInstanceList(text)) {
        // The own id counts without a socket check. Another id counts only while its socket is
        // bound. The caller writes the pruned list back.
        if (id == ownId_ || TInstanceSocket::IsBound(socketPath(id))) {
            live.push_back(std::move(id));
        } else {
            // Its process died without closing the map.
            unlink(socketPath(id).c_str());
        }
    }
    return live;
}

void TShareMap::OpenMap()
{
    if (open_)
        return;
    // Cleared so that a failed open does not leave a stale value.
    mapExisted_ = false;
    folder_ = MapFolder();
    if (folder_.empty())
        throw EShareMap(kCannotCreateMapping);

    // New objects for each open; closeFiles drops them on close or failure.
    lock_ = std::make_unique<TShareLockFile>();
    strings_ = std::make_unique<TSharedTextFile>();
    appList_ = std::make_unique<TSharedTextFile>();
    socket_ = std::make_unique<TInstanceSocket>();

    std::vector<std::string> others;
    std::vector<std::string> withOwn;
    std::string stringsText;
    try {
        if (!lock_->Open(path(".Mtx")))
            throw EShareMap(kCannotCreateMutex);
        // Held until the end of the try block, so the whole join is one step for the other
        // instances. The signals below run after it is released.
        TShareLockGuard guard(*lock_, true);
        if (!guard.Locked())
            throw EShareMap(kCannotCreateMutex);

        const auto checkOpen = [](TSharedTextFile::TOpenResult result) {
            if (result == TSharedTextFile::TOpenResult::Failed)
                throw EShareMap(kCannotCreateMapping);
            if (result == TSharedTextFile::TOpenResult::MapFailed)
                throw EShareMap(kCannotMapView);
            return result;
        };
        const auto stringsResult = checkOpen(strings_->Open(path(""), maxSize_));
        strings_->KeepSecret();
        if (!socket_->Bind(socketPath(ownId_)))
            throw EShareMap(kCannotCreateMessage);
        checkOpen(appList_->Open(path("-AppList"), kAppListSize));

        for (std::string& id : liveInstances(appList_->ReadText()))
            if (id != ownId_)
                others.push_back(std::move(id));
        // A strings file counts as shared only when some other live instance is listed.
        mapExisted_ = stringsResult == TSharedTextFile::TOpenResult::Existed && !others.empty();
        if (!mapExisted_) {
            // Nobody alive uses what is there: a crashed instance's leftovers,
            // password included.
            strings_->Clear();
            appList_->Clear();
            others.clear();
        }

        // Sorted like parseInstanceList's output, so the list comparisons in InstanceCount match.
        withOwn = others;
        withOwn.push_back(ownId_);
        std::sort(withOwn.begin(), withOwn.end());
        if (!appList_->WriteText(joinLines(withOwn)))
            throw EShareMap(kStringsTooLarge);
        if (mapExisted_) {
            stringsText = strings_->ReadText();
        } else if (!strings_->WriteText(joinLines(mapStrings_))) {
            throw EShareMap(kStringsTooLarge);
        }
        for (const std::string& id : others)
            socket_->Send(socketPath(id), kHandles);
    } catch (...) {
        // Files made here hold no live instance: the next one clears them.
        closeFiles();
        throw;
    }

    // Incoming messages are only watched once the open has succeeded.
    notifier_ = new QSocketNotifier(socket_->Handle(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { receiveMessages(); });
    open_ = true;
    openedOnce_ = true;

    // A joining instance first shows the others, then itself. A first instance emits OnOpenFirst
    // before any list.
    if (mapExisted_)
        setInstanceList(others);
    else
        emit OnOpenFirst();
    setInstanceList(withOwn);
    if (mapExisted_)
        takeLoadedStrings(splitLines(stringsText));
    else
        keepLinesInBlock();
    ::explicit_bzero(stringsText.data(), stringsText.size());
    emit OnOpenMap();
}

void TShareMap::CloseMap()
{
    if (!open_)
        return;
    // Stops incoming messages first, so none is handled halfway through the close.
    delete notifier_;
    notifier_ = nullptr;
    // The lines stay readable after the close, as they were before the open.
    if (linesInBlock_) {
        mapStrings_ = currentLines();
        linesInBlock_ = false;
    }

    std::vector<std::string> remaining;
    {
        // The list is pruned again under the lock. The last live instance wipes and removes every
        // file, the lock file last. Otherwise it writes the list without itself and tells each
        // remaining instance.
        TShareLockGuard guard(*lock_, true);
        if (guard.Locked()) {
            remaining = liveInstances(appList_->ReadText());
            std::erase(remaining, ownId_);
            if (remaining.empty()) {
                strings_->Clear();
                appList_->Clear();
                strings_->RemoveFile();
                appList_->RemoveFile();
                socket_->Close();
                lock_->RemoveFile();
            } else {
                appList_->WriteText(joinLines(remaining));
                for (const std::string& id : remaining)
                    socket_->Send(socketPath(id), kHandles);
                socket_->Close();
            }
        } else {
            // Without the lock no file is touched; only the local list drops the own id.
            remaining = instanceList_;
            std::erase(remaining, ownId_);
        }
    }

    setInstanceList(remaining);
    if (remaining.empty() && !destroying_)
        emit OnCloseLast();
    closeFiles();
    open_ = false;
    if (!destroying_)
        emit OnCloseMap();
}

void TShareMap::closeFiles()
{
    // The notifier goes before the socket it watches; the lock goes last.
    delete notifier_;
    notifier_ = nullptr;
    socket_.reset();
    appList_.reset();
    strings_.reset();
    lock_.reset();
}

// Publishing is the caller's part, done under the lock with the change.
void TShareMap::setInstanceList(std::vector<std::string> list)
{
    // OnAppListChange fires only when the list really changes.
    const bool changed = list != instanceList_;
    instanceList_ = std::move(list);
    if (changed && !destroying_)
        emit OnAppListChange();
}

void TShareMap::notifyOthers(const std::string& message) const
{
    // The list in the file is the current one even when our copy is behind.
    for (const std::string& id : parseInstanceList(appList_->ReadText()))
        if (id != ownId_)
            socket_->Send(socketPath(id), message);
}

void TShareMap::PublishStrings()
{
    if (!open_ || !strings_ || !strings_->IsMapped())
        return;
    // currentLines takes the lock itself, so it runs before this guard.
    std::string text = joinLines(currentLines());
    TShareLockGuard guard(*lock_, true);
    if (!guard.Locked())
        throw EShareMap(kCannotCreateMutex);
    const bool written = strings_->WriteText(text);
    ::explicit_bzero(text.data(), text.size());
    if (!written)
        throw EShareMap(kStringsTooLarge);
    // Done only after a successful write, so a failed publish keeps the local copy.
    keepLinesInBlock();
    notifyOthers(kSynchNow);
}

void TShareMap::PublishAppList()
{
    if (!open_ || !appList_ || !appList_->IsMapped())
        return;
    const std::string text = joinLines(instanceList_);
    TShareLockGuard guard(*lock_, true);
    if (!guard.Locked())
        throw EShareMap(kCannotCreateMutex);
    if (!appList_->WriteText(text))
        throw EShareMap(kStringsTooLarge);
    notifyOthers(kHandles);
}

int TShareMap::InstanceCount()
{
    // While closed, the count comes from the last known list.
    if (!open_)
        return static_cast<int>(instanceList_.size());
    std::vector<std::string> live;
    {
        TShareLockGuard guard(*lock_, true);
        if (!guard.Locked())
            return static_cast<int>(instanceList_.size());
        const std::string text = appList_->ReadText();
        live = liveInstances(text);
        // The file is written back only when dead entries were pruned, and then the others are
        // told.
        if (live != parseInstanceList(text)) {
            appList_->WriteText(joinLines(live));
            notifyOthers(kHandles);
        }
    }
    setInstanceList(live);
    return static_cast<int>(instanceList_.size());
}

void TShareMap::loadStrings()
{
    std::string text;
    {
        TShareLockGuard guard(*lock_, false);
        text = strings_->ReadText();
    }
    takeLoadedStrings(splitLines(text));
}

void TShareMap::loadAppList()
{
    std::string text;
    {
        TShareLockGuard guard(*lock_, false);
        text = appList_->ReadText();
    }
    setInstanceList(parseInstanceList(text));
}

void TShareMap::receiveMessages()
{
    try {
        if (!socket_)
            return;
        // Takes every waiting message. It stops if a reload's handler closed the map.
        for (const std::string& message : socket_->ReceiveAll()) {
            if (!open_)
                return;
            if (message == kSynchNow)
                loadStrings();
            else if (message == kHandles)
                loadAppList();
        }
    } catch (const std::exception& error) {
        // Errors become OnError instead of leaving through the event loop.
        reportError(error);
    }
}

void TShareMap::reportError(const std::exception& error)
{
    // An EShareMap is passed on as it is; any other error is wrapped using its what() text.
    if (const auto* own = dynamic_cast<const EShareMap*>(&error))
        emit OnError(*own);
    else
        emit OnError(EShareMap(error.what()));
}

void TShareMap::openFromEvent()
{
    try {
        OpenMap();
    } catch (const std::exception& error) {
        reportError(error);
    }
}

bool TShareMap::eventFilter(QObject* watched, QEvent* event)
{
    // Acts only before the first open, so closing and then showing the window again does not
    // reopen the map. The event is always passed on.
    if (watched == owner_ && !openedOnce_ && !destroying_) {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Show && openMapWhen_ == omOnShow) ||
            (type == QEvent::WindowActivate && openMapWhen_ == omOnActivate) ||
            (type == QEvent::Paint && openMapWhen_ == omOnPaint))
            openFromEvent();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace morvel
