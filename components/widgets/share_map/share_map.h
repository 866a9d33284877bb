#pragma once
// Name=Value text lines shared by all running instances of the program, and
// the list of those instances.
//
// Files of a block named N, in the user's private runtime folder
// (UserRuntimeFolder): N (MaxSize bytes, the lines ended by CR LF and a NUL),
// N-AppList (2000 bytes, the process ids of the open instances, one a line,
// sorted as text), the lock file N.Mtx (flock; readers and writers both take
// it), and one datagram socket per instance, N-<pid>, through which the
// others announce new lines ("-Synch-Now") or a new instance list
// ("-Handles"). The datagrams are read in the Qt event loop.
//
// An instance that dies without closing the map stays in the list until the
// next instance takes the lock: ids whose socket no longer answers are then
// dropped. A block whose list holds no live instance is left over from a
// crash: it is cleared and treated as new, so its password is not handed to
// the next instance. The last instance to close clears the block and removes
// the files. A process that exits with the map open (a library may end it)
// zeroes the block on its way out, and a fatal signal handler can do the
// same with ZeroSecretBlocks, so that the password does not wait in the
// file for the next start.

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class QSocketNotifier;
class QWidget;

namespace morvel {

class TInstanceSocket;
class TShareLockFile;
class TSharedTextFile;

// Every failure of the map, with the message the user sees.
class EShareMap : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum TOpenMapWhen { omManual, omOnCreate, omOnShow, omOnActivate, omOnPaint };

class TShareMap : public QObject {
    Q_OBJECT

public:
    // owner: the window whose show, activation or paint may open the map.
    // Raises "Owner must be TForm" for anything but a window.
    explicit TShareMap(QWidget* owner);
    ~TShareMap() override;

    // Base name of the files; settable only while closed, to a name shorter
    // than 246 characters without '/' (other values are ignored). Default:
    // "ShareMap-" and 11 random characters 'A'..'['.
    const std::string& MapName() const { return mapName_; }
    void SetMapName(const std::string& name);

    // Size of the lines' file (default 4096); settable only while closed,
    // raised to the local text's length + 1 and to at least 32.
    std::uint32_t MaxSize() const { return maxSize_; }
    void SetMaxSize(std::uint32_t size);

    // The shared lines. A change that would not fit MaxSize (text and its
    // NUL) raises "Can't write Strings. Strings are too large!" and changes
    // nothing; an equal list does nothing.
    // While the map is open and nothing local waits to be published, the
    // lines are read from the block: the block is their one copy in this
    // process (it may hold a password).
    std::vector<std::string> MapStrings() const { return currentLines(); }
    void SetMapStrings(const std::vector<std::string>& lines);

    // Value of the first line "Name=..." (name compared ignoring ASCII case),
    // empty when there is none. Setting changes the line only when the value
    // differs; an empty value removes the line. A value is one line: a line
    // break in it would start another line of the block.
    std::string GetMapValue(std::string_view name) const;
    void SetMapValue(std::string_view name, std::string_view value);

    // On (default): every local change is published at once; switching it on
    // while open publishes.
    bool AutoSynchronize() const { return autoSynchronize_; }
    void SetAutoSynchronize(bool value);

    // When the map opens by itself (once); default omOnShow.
    TOpenMapWhen OpenMapWhen() const { return openMapWhen_; }
    void SetOpenMapWhen(TOpenMapWhen value) { openMapWhen_ = value; }

    static std::string Version() { return "3.00.00.00"; }

    // Call when the owner is set up: opens the map for omOnCreate.
    void Loaded();
    // Raise EShareMap with the designed messages on failure.
    void OpenMap();
    void CloseMap();
    bool IsOpen() const { return open_; }

    void PublishStrings();
    void PublishAppList();

    // The block was in use by a live instance when this one opened it.
    bool MapExisted() const { return mapExisted_; }
    // Process ids (decimal) of the open instances, sorted as text.
    const std::vector<std::string>& InstanceList() const { return instanceList_; }
    // Number of open instances, after dropping those that died.
    int InstanceCount();

    // The folder of the files; empty when there is no private folder.
    static std::string MapFolder();

signals:
    void OnOpenFirst(); // this instance created the block
    void OnOpenMap();   // the map is open
    void OnCloseLast(); // the last instance left
    void OnCloseMap();  // the map is closed
    void OnUpdate();    // MapStrings was reloaded from the block
    void OnAppListChange();
    // A failure met while handling an event: a message from another instance,
    // or the owner's show, activation or paint opening the map. No exception
    // may leave the event loop, so the error goes to whoever shows it.
    void OnError(const EShareMap& error);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string path(std::string_view suffix) const;
    std::string socketPath(const std::string& pid) const;
    std::vector<std::string> liveInstances(const std::string& text) const;
    void checkFits(const std::vector<std::string>& lines) const;
    void changeStrings(std::vector<std::string> lines);
    void takeLoadedStrings(std::vector<std::string> lines);
    std::vector<std::string> currentLines() const;
    // The block holds the lines now: the local copy is wiped and dropped.
    void keepLinesInBlock();
    void setInstanceList(std::vector<std::string> list);
    void notifyOthers(const std::string& message) const;
    void loadStrings();
    void loadAppList();
    void receiveMessages();
    void openFromEvent();
    void reportError(const std::exception& error);
    void closeFiles();

    QPointer<QWidget> owner_;
    std::string mapName_;
    std::uint32_t maxSize_ = 4096;
    std::vector<std::string> mapStrings_; // while closed, or changed and not yet published
    bool linesInBlock_ = false;
    std::vector<std::string> instanceList_;
    bool autoSynchronize_ = true;
    TOpenMapWhen openMapWhen_ = omOnShow;

    std::string folder_;
    std::string ownId_;
    std::unique_ptr<TShareLockFile> lock_;
    std::unique_ptr<TSharedTextFile> strings_;
    std::unique_ptr<TSharedTextFile> appList_;
    std::unique_ptr<TInstanceSocket> socket_;
    QSocketNotifier* notifier_ = nullptr;

    bool open_ = false;
    bool openedOnce_ = false;
    bool mapExisted_ = false;
    bool destroying_ = false;
};

} // namespace morvel
