/*
 * Tests TShareMap, a block of name=value lines that several processes share through files in a
 * private runtime folder: the block itself, an "-AppList" of instance ids, a ".Mtx" lock file and
 * one "-<pid>" file per instance. ShareMapTest points XDG_RUNTIME_DIR at a scratch folder and
 * gives every test its own block name, so no test sees another's files. Other instances are
 * share_map_peer processes that Peer drives through their stdin and stdout, and every wait here
 * pumps Qt events so that notices between instances get handled. The tests follow a block's life:
 * the folder chosen for it, the first open, values and size limits, killed or crashed instances
 * and the last close.
 */
#include "components/base/runtime_folder.h"
#include "components/widgets/share_map/share_map.h"
#include "scratch_folder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// Passed to posix_spawn so the peer inherits this environment, including the XDG_RUNTIME_DIR and
// QT_QPA_PLATFORM that SetUp sets.
extern char** environ;

namespace morvel {
namespace {

using test::readFile;
using test::ScratchFolder;

// Bounds every wait in this file; a wait that runs out is reported instead of hanging the run.
constexpr auto kPatience = std::chrono::seconds(20);

void pumpEvents(int milliseconds)
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, milliseconds);
}

// Checks the condition, then pumps events for up to 5 ms and sleeps 2 ms before checking again;
// gives false once kPatience has passed with the condition still false.
bool waitUntil(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        pumpEvents(5);
        usleep(2000);
    }
    return true;
}

bool exists(const std::string& path)
{
    // lstat does not follow links, so a link counts as present even when its target is gone.
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

// Another instance, driven line by line (see peer/share_map_peer.cpp). While
// it waits for a reply it keeps this process's event loop going, so that the
// notices between the two are delivered.
class Peer {
public:
    // Both pipes are close-on-exec; the dup2 actions give the child stdin and stdout copies
    // without that flag, so the child keeps only those two ends. Otherwise the child would also
    // hold the write end of its own input and never see it close.
    explicit Peer(const std::string& mapName)
    {
        int toPeer[2];
        int fromPeer[2];
        if (pipe2(toPeer, O_CLOEXEC) != 0 || pipe2(fromPeer, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toPeer[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromPeer[1], STDOUT_FILENO);
        const std::string program = std::string(MORVEL_BIN_DIR) + "/share_map_peer";
        char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(mapName.c_str()), nullptr};
        // On failure pid_ is -1, yet the pipe ends are still stored below, so the destructor
        // closes them.
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) {
            ADD_FAILURE() << "cannot start " << program;
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        // The parent drops the child's ends, leaving the peer as the only holder of its stdin's
        // read end and its stdout's write end.
        close(toPeer[0]);
        close(fromPeer[1]);
        input_ = toPeer[1];
        output_ = fromPeer[0];
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;
    ~Peer()
    {
        // The peer is sent quit and its input closed; if it has not exited within kPatience it is
        // killed and reaped.
        if (pid_ > 0) {
            send("quit");
            close(input_);
            // Let its close reach us while it goes.
            if (!waitUntil([this] { return waitpid(pid_, nullptr, WNOHANG) == pid_; })) {
                ADD_FAILURE() << "the peer did not end";
                kill9();
            }
        } else {
            close(input_);
        }
        close(output_);
    }

    pid_t pid() const { return pid_; }

    void send(const std::string& command)
    {
        const std::string line = command + "\n";
        // An ASSERT in a void function ends only send; the caller carries on.
        ASSERT_EQ(write(input_, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    }

    // The rest of the first line from now on that begins with prefix; lines
    // before it are passed over.
    std::string expect(const std::string& prefix)
    {
        // Lines that do not start with prefix are dropped for good, so a later expect cannot find
        // them; on time-out "<timeout>" comes back, so the caller's comparison fails too.
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        for (;;) {
            while (!lines_.empty()) {
                const std::string line = lines_.front();
                lines_.pop_front();
                if (line.rfind(prefix, 0) == 0)
                    return line.substr(prefix.size());
            }
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "no reply \"" << prefix << "\" from the peer";
                return "<timeout>";
            }
            readSome();
        }
    }

    std::string ask(const std::string& command, const std::string& prefix)
    {
        send(command);
        return expect(prefix);
    }

    void kill9()
    {
        // SIGKILL gives the peer no chance to close its map, the case the killed and crashed tests
        // need; waitpid reaps it and a pid_ of -1 keeps the destructor from sending quit.
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    void readSome()
    {
        // Waits at most 5 ms for output; a read may end mid-line, so the tail without '\n' stays
        // in pending_ until a later read completes it. Events are pumped whether or not anything
        // came.
        pollfd poller{output_, POLLIN, 0};
        if (poll(&poller, 1, 5) > 0) {
            char buffer[512];
            const ssize_t got = read(output_, buffer, sizeof buffer);
            if (got > 0)
                pending_.append(buffer, static_cast<std::size_t>(got));
            for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
                lines_.push_back(pending_.substr(0, end));
                pending_.erase(0, end + 1);
            }
        }
        pumpEvents(5);
    }

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string pending_;
    std::deque<std::string> lines_;
};

// Every test gets its own runtime folder and block name.
class ShareMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old value is kept so TearDown can put it back, or unset the variable when there was
        // none.
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            oldRuntime_ = old;
        setenv("XDG_RUNTIME_DIR", folder_.path().c_str(), 1);
        // Set only when the run names no platform, so widgets can be made without a display.
        if (std::getenv("QT_QPA_PLATFORM") == nullptr)
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // The pid and a counter keep names apart among this run's tests and among runs at the same
        // time.
        static int counter = 0;
        name_ = "MorvelTest-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    }
    void TearDown() override
    {
        if (oldRuntime_.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", oldRuntime_.c_str(), 1);
    }

    // A map of this test's block on a window of its own, opened by hand.
    std::unique_ptr<TShareMap> makeMap(QWidget& owner)
    {
        auto map = std::make_unique<TShareMap>(&owner);
        map->SetOpenMapWhen(omManual);
        map->SetMapName(name_);
        return map;
    }

    std::string file(const std::string& suffix) const { return folder_ / (name_ + suffix); }

    // Each test's files go here, in a folder made under test::kMemoryFolder.
    ScratchFolder folder_{test::kMemoryFolder};
    std::string oldRuntime_;
    std::string name_;
};

TEST_F(ShareMapTest, RuntimeFolderMustBePrivate)
{
    // The private scratch folder is used first; once others may read and enter it (0755) it is
    // refused and MapFolder falls back to a folder per user id under /dev/shm, which must be on
    // tmpfs, a real folder, mode 0700 and owned by this user.
    EXPECT_EQ(TShareMap::MapFolder(), folder_.path());
    chmod(folder_.path().c_str(), 0755);
    const std::string fallback = "/dev/shm/morvel-" + std::to_string(getuid());
    EXPECT_EQ(TShareMap::MapFolder(), fallback) << "a folder others may enter is not used";
    struct statfs memory {};
    ASSERT_EQ(statfs(fallback.c_str(), &memory), 0);
    EXPECT_EQ(memory.f_type, TMPFS_MAGIC) << "the password block never goes to a disk";
    struct stat info {};
    ASSERT_EQ(lstat(fallback.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, getuid());
    // Makes the scratch folder private again before the test ends.
    chmod(folder_.path().c_str(), 0700);
}

// A session folder on a disk would keep the password on the disk (after a
// kill until the next start): the block goes to the memory file system.
TEST_F(ShareMapTest, RuntimeFolderOnADiskIsNotUsed)
{
    std::string diskBase;
    // The first candidate that is writable and not on a memory file system is taken.
    for (const std::string& candidate : {std::filesystem::temp_directory_path().string(),
                                         std::filesystem::current_path().string(), std::string(MORVEL_BIN_DIR)})
        if (diskBase.empty() && !IsMemoryFileSystem(candidate) && access(candidate.c_str(), W_OK) == 0)
            diskBase = candidate;
    if (diskBase.empty())
        GTEST_SKIP() << "no writable folder on a disk here";
    const ScratchFolder disk(diskBase);
    // The folder passes the privacy check, so only its file system can be why it is refused.
    ASSERT_TRUE(IsPrivateFolder(disk.path()));
    setenv("XDG_RUNTIME_DIR", disk.path().c_str(), 1);

    const std::string fallback = "/dev/shm/morvel-" + std::to_string(getuid());
    EXPECT_EQ(TShareMap::MapFolder(), fallback);
    QWidget owner;
    auto map = makeMap(owner);
    map->SetMapValue("PW", "secret");
    map->OpenMap();
    // The block holds the lines with CR LF ends.
    EXPECT_TRUE(readFile(fallback + "/" + name_).starts_with("PW=secret\r\n"));
    EXPECT_TRUE(std::filesystem::is_empty(disk.path())) << "nothing of the block on the disk";
    struct statfs memory {};
    ASSERT_EQ(statfs((fallback + "/" + name_).c_str(), &memory), 0);
    // Either memory file system kind is accepted.
    EXPECT_TRUE(memory.f_type == TMPFS_MAGIC || memory.f_type == RAMFS_MAGIC);
    map->CloseMap();
    // As the only instance, closing removes the block file.
    EXPECT_FALSE(exists(fallback + "/" + name_));
}

// While open, the block is the lines' one copy in this process (it may hold
// a password): what is read comes from it; a closed map keeps the last lines.
TEST_F(ShareMapTest, LinesAreReadFromTheBlock)
{
    QWidget owner;
    auto map = makeMap(owner);
    map->SetMapValue("PW", "secret");
    map->OpenMap();
    {
        // Another writer's text, not yet announced.
        std::fstream block(file(""), std::ios::in | std::ios::out | std::ios::binary);
        // Eleven bytes: the line, its CR LF and a NUL that ends the text. The map is not told, so
        // reading "other" back shows it reads the block each time.
        block.write("PW=other\r\n\0", 11);
    }
    EXPECT_EQ(map->GetMapValue("PW"), "other");
    map->SetMapValue("mHA", "Message Digest 4");
    // The new line is appended after the one written by hand into the block.
    EXPECT_EQ(map->MapStrings(), (std::vector<std::string>{"PW=other", "mHA=Message Digest 4"}));
    map->CloseMap();
    // Closed, the map still answers from the lines it last had.
    EXPECT_EQ(map->GetMapValue("PW"), "other");
}

TEST_F(ShareMapTest, OwnerMustBeAWindow)
{
    QWidget window;
    QWidget child(&window);
    // A null owner and a child widget both throw; the tests elsewhere pass a top-level window.
    for (QWidget* owner : {static_cast<QWidget*>(nullptr), &child}) {
        try {
            TShareMap map(owner);
            ADD_FAILURE() << "accepted a non-window owner";
        } catch (const EShareMap& error) {
            EXPECT_STREQ(error.what(), "Owner must be TForm");
        }
    }
}

TEST_F(ShareMapTest, DefaultsAndNames)
{
    QWidget owner;
    TShareMap map(&owner);
    EXPECT_EQ(map.MaxSize(), 4096u);
    EXPECT_TRUE(map.AutoSynchronize());
    EXPECT_EQ(map.OpenMapWhen(), omOnShow);
    EXPECT_EQ(TShareMap::Version(), "3.00.00.00");
    // 20 characters: "ShareMap-" is 9 of them, followed by 11 from 'A' to '['.
    ASSERT_EQ(map.MapName().size(), 20u);
    EXPECT_EQ(map.MapName().substr(0, 9), "ShareMap-");
    for (char c : map.MapName().substr(9))
        EXPECT_TRUE(c >= 'A' && c <= '[') << c;

    const std::string name = map.MapName();
    // A name with a path separator, one of 246 characters and an empty one are each ignored,
    // keeping the generated name; 245 characters are accepted.
    for (const std::string& bad : {std::string("../escape"), std::string(246, 'A'), std::string()}) {
        map.SetMapName(bad);
        EXPECT_EQ(map.MapName(), name) << bad;
    }
    map.SetMapName(std::string(245, 'B'));
    EXPECT_EQ(map.MapName(), std::string(245, 'B'));

    // A size below the minimum is raised to 32.
    map.SetMaxSize(5);
    EXPECT_EQ(map.MaxSize(), 32u);
}

TEST_F(ShareMapTest, ValuesAsNameValueLines)
{
    QWidget owner;
    TShareMap map(&owner);
    // Lookup ignores the name's case, and a line without '=' gives no value. Setting an existing
    // name replaces its line in place, a new name is appended and an empty value removes the line,
    // so PW goes and EXITING comes last.
    map.SetMapStrings({"PW=secret", "mHA=Message Digest 4", "plain line"});
    EXPECT_EQ(map.GetMapValue("pw"), "secret");
    EXPECT_EQ(map.GetMapValue("plain line"), "");
    map.SetMapValue("mHA", "Ripe Message Digest 320");
    map.SetMapValue("EXITING", "TRUE");
    map.SetMapValue("PW", "");
    EXPECT_EQ(map.MapStrings(),
              (std::vector<std::string>{"mHA=Ripe Message Digest 320", "plain line", "EXITING=TRUE"}));
}

TEST_F(ShareMapTest, FirstInstanceMakesPrivateFiles)
{
    QWidget owner;
    auto map = makeMap(owner);
    int first = 0, opened = 0;
    QObject::connect(map.get(), &TShareMap::OnOpenFirst, [&] { ++first; });
    QObject::connect(map.get(), &TShareMap::OnOpenMap, [&] { ++opened; });
    // A first open finds no block, so MapExisted is false and OnOpenFirst fires along with
    // OnOpenMap, once each.
    map->OpenMap();
    EXPECT_FALSE(map->MapExisted());
    EXPECT_EQ(first, 1);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(map->InstanceList(), std::vector<std::string>{std::to_string(getpid())});
    EXPECT_EQ(map->InstanceCount(), 1);

    // All three files are readable and writable by the owner alone.
    for (const char* suffix : {"", "-AppList", ".Mtx"}) {
        struct stat info {};
        ASSERT_EQ(stat(file(suffix).c_str(), &info), 0) << suffix;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << suffix;
    }
    struct stat info {};
    ASSERT_EQ(stat(file("").c_str(), &info), 0);
    // The block file has the full MaxSize, 4096 bytes, from the first open.
    EXPECT_EQ(info.st_size, 4096);
    // The instance list holds this pid followed by CR LF and a NUL.
    const std::string listLine = std::to_string(getpid()) + "\r\n" + std::string(1, '\0');
    EXPECT_EQ(readFile(file("-AppList")).substr(0, listLine.size()), listLine);
}

TEST_F(ShareMapTest, OpensOnShowOnce)
{
    QWidget owner;
    TShareMap map(&owner);
    map.SetMapName(name_);
    int opened = 0;
    QObject::connect(&map, &TShareMap::OnOpenMap, [&] { ++opened; });
    // The default omOnShow opens on the first show; after CloseMap, showing again does not reopen,
    // so OnOpenMap fired once.
    owner.show();
    EXPECT_TRUE(map.IsOpen());
    map.CloseMap();
    owner.hide();
    owner.show();
    EXPECT_FALSE(map.IsOpen());
    EXPECT_EQ(opened, 1);
}

// An open that fails inside the owner's show cannot throw through the event
// loop: the error goes to the owner, and the map shows no box of its own.
TEST_F(ShareMapTest, AnOpenThatFailsOnShowIsHandedToTheOwner)
{
    // A folder standing where the lock file goes makes creating that file fail.
    ASSERT_EQ(mkdir(file(".Mtx").c_str(), 0700), 0); // no lock file can be made there
    QWidget owner;
    TShareMap map(&owner);
    map.SetMapName(name_);
    std::vector<std::string> errors;
    // The error reaches the test only through OnError, since no exception can leave show.
    QObject::connect(&map, &TShareMap::OnError, [&](const EShareMap& error) { errors.push_back(error.what()); });
    owner.show();
    // Lets anything queued by the failed open be handled before the checks.
    pumpEvents(20);
    EXPECT_FALSE(map.IsOpen());
    EXPECT_EQ(errors, std::vector<std::string>{"Unable to create Mutex!"});
    // No window but the owner may be visible, so the map put up no message box.
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_FALSE(window->isVisible() && window != &owner) << "a window the map opened";
    rmdir(file(".Mtx").c_str());
}

TEST_F(ShareMapTest, SizeLimitCountsTheNul)
{
    QWidget owner;
    auto map = makeMap(owner);
    map->SetMaxSize(32);
    map->OpenMap();
    // One line and its CR LF: 31 bytes and the NUL fit, 32 do not.
    map->SetMapStrings({std::string(29, 'x')});
    try {
        map->SetMapStrings({std::string(30, 'y')});
        ADD_FAILURE() << "too large a text was taken";
    } catch (const EShareMap& error) {
        EXPECT_STREQ(error.what(), "Can't write Strings. Strings are too large!");
    }
    // The refused text leaves the old lines as they were.
    EXPECT_EQ(map->MapStrings(), std::vector<std::string>{std::string(29, 'x')});
    // A value that would outgrow the block throws as well.
    EXPECT_THROW(map->SetMapValue("Param1", std::string(40, 'z')), EShareMap);
    EXPECT_EQ(readFile(file("")).substr(0, 32), std::string(29, 'x') + "\r\n" + std::string(1, '\0'));
}

// A password withdrawn from the values leaves no byte of itself behind the
// shorter text that replaces it.
TEST_F(ShareMapTest, AWithdrawnPasswordLeavesNothingInTheBlock)
{
    QWidget owner;
    auto map = makeMap(owner);
    map->OpenMap();
    map->SetMapValue("mCA", "Blowfish");
    map->SetMapValue("PW", "secret");
    ASSERT_NE(readFile(file("")).find("secret"), std::string::npos);
    map->SetMapValue("PW", "");
    // Searching for "ecret" rather than "secret" also catches a tail left when only the first byte
    // was overwritten: the bytes past the new end must be wiped.
    EXPECT_EQ(readFile(file("")).find("ecret"), std::string::npos);
    EXPECT_EQ(map->GetMapValue("mCA"), "Blowfish");
}

TEST_F(ShareMapTest, SecondInstanceSeesTheFirst)
{
    QWidget owner;
    auto map = makeMap(owner);
    map->SetMapValue("PW", "secret");
    map->OpenMap();

    Peer peer(name_);
    // existed=1 because this map opened the block first; the peer then reads the value from it.
    EXPECT_EQ(peer.ask("open", "opened existed="), "1");
    EXPECT_EQ(peer.ask("get PW", "value="), "secret");
    const std::string peerId = std::to_string(peer.pid());
    // The list grows only once this process handles the peer's notice, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return map->InstanceList().size() == 2; }));
    EXPECT_NE(std::find(map->InstanceList().begin(), map->InstanceList().end(), peerId), map->InstanceList().end());
    EXPECT_EQ(peer.ask("count", "count="), "2");
}

TEST_F(ShareMapTest, ValuesTravelBothWays)
{
    QWidget owner;
    auto map = makeMap(owner);
    int updates = 0;
    QObject::connect(map.get(), &TShareMap::OnUpdate, [&] { ++updates; });
    map->OpenMap();
    Peer peer(name_);
    peer.ask("open", "opened");
    ASSERT_TRUE(waitUntil([&] { return map->InstanceList().size() == 2; }));

    peer.ask("set mCA RC6", "ok");
    // The peer's set reaches this map as exactly one OnUpdate.
    ASSERT_TRUE(waitUntil([&] { return updates == 1; }));
    EXPECT_EQ(map->GetMapValue("mCA"), "RC6");

    // An unchanged value publishes nothing: the next update the peer sees
    // follows the one of its own open.
    map->SetMapValue("mCA", "RC6");
    map->SetMapValue("PW", "pass word");
    EXPECT_EQ(peer.expect("update n="), "2");
    EXPECT_EQ(peer.ask("get PW", "value="), "pass word");
}

TEST_F(ShareMapTest, KilledInstanceIsDropped)
{
    QWidget owner;
    auto map = makeMap(owner);
    map->OpenMap();
    Peer victim(name_);
    victim.ask("open", "opened");
    Peer survivor(name_);
    survivor.ask("open", "opened");
    ASSERT_TRUE(waitUntil([&] { return map->InstanceList().size() == 3; }));
    const std::string victimId = std::to_string(victim.pid());
    // While alive, the victim has its own "-<pid>" file.
    ASSERT_TRUE(exists(file("-" + victimId)));

    victim.kill9();
    // Checked right after the kill with no events pumped, so InstanceCount itself finds the dead
    // process and drops its list entry and its file.
    EXPECT_EQ(map->InstanceCount(), 2);
    EXPECT_EQ(std::count(map->InstanceList().begin(), map->InstanceList().end(), victimId), 0);
    EXPECT_FALSE(exists(file("-" + victimId)));
    // The survivor is told of the new list of two instances, and its list no longer names the
    // victim.
    EXPECT_EQ(survivor.expect("applist n="), "2");
    EXPECT_EQ(survivor.ask("list", "list=").find(victimId), std::string::npos);
}

TEST_F(ShareMapTest, CrashedBlockIsNewAndForgetsThePassword)
{
    {
        Peer crashed(name_);
        // existed=0: this peer is the first instance.
        EXPECT_EQ(crashed.ask("open", "opened existed="), "0");
        crashed.ask("set PW secret", "ok");
        // The kill leaves the block file behind with the password in it, as the assertion after
        // the scope checks.
        crashed.kill9();
    }
    ASSERT_NE(readFile(file("")).find("PW=secret"), std::string::npos);

    QWidget owner;
    auto map = makeMap(owner);
    int first = 0;
    QObject::connect(map.get(), &TShareMap::OnOpenFirst, [&] { ++first; });
    // A block left by a dead instance is taken as new: the value is gone, its bytes are
    // overwritten, and the instance list holds only this process.
    map->OpenMap();
    EXPECT_FALSE(map->MapExisted());
    EXPECT_EQ(first, 1);
    EXPECT_EQ(map->GetMapValue("PW"), "");
    EXPECT_EQ(readFile(file("")).find("secret"), std::string::npos);
    EXPECT_EQ(map->InstanceList(), std::vector<std::string>{std::to_string(getpid())});
}

TEST_F(ShareMapTest, LastInstanceClearsAndRemovesTheFiles)
{
    QWidget owner;
    auto map = makeMap(owner);
    int closeLast = 0, closed = 0;
    QObject::connect(map.get(), &TShareMap::OnCloseLast, [&] { ++closeLast; });
    QObject::connect(map.get(), &TShareMap::OnCloseMap, [&] { ++closed; });
    map->SetMapValue("PW", "secret");
    map->OpenMap();
    {
        Peer peer(name_);
        peer.ask("open", "opened");
        // While this map is still open, the block file stays after the peer closes.
        peer.ask("close", "closed");
        EXPECT_TRUE(exists(file("")));
    }
    // With the peer gone one instance remains, and OnCloseLast has not fired, since the peer was
    // not the last.
    ASSERT_TRUE(waitUntil([&] { return map->InstanceList().size() == 1; }));
    EXPECT_EQ(closeLast, 0);

    // As the last instance, this close fires OnCloseLast as well as OnCloseMap, empties the list
    // and removes every file, this process's own "-<pid>" file included.
    map->CloseMap();
    EXPECT_EQ(closeLast, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(map->InstanceList().empty());
    for (const char* suffix : {"", "-AppList", ".Mtx"})
        EXPECT_FALSE(exists(file(suffix))) << suffix;
    EXPECT_FALSE(exists(file("-" + std::to_string(getpid()))));

    // A new first instance starts empty.
    Peer next(name_);
    // A peer opening afterwards finds no block and no PW.
    EXPECT_EQ(next.ask("open", "opened existed="), "0");
    EXPECT_EQ(next.ask("get PW", "value="), "");
}

TEST_F(ShareMapTest, LongNamesStillReachEachOther)
{
    // The name is 211 characters long, within the 245 accepted in DefaultsAndNames.
    name_ = "MorvelTest-" + std::string(200, 'L');
    QWidget owner;
    auto map = makeMap(owner);
    map->OpenMap();
    Peer peer(name_);
    EXPECT_EQ(peer.ask("open", "opened existed="), "1");
    ASSERT_TRUE(waitUntil([&] { return map->InstanceList().size() == 2; }));
    map->SetMapValue("PW", "x");
    // The update notice still reaches the peer under the long name.
    EXPECT_EQ(peer.expect("update n="), "2");
    EXPECT_EQ(peer.ask("get PW", "value="), "x");
}

} // namespace
} // namespace morvel
