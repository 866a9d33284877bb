// The local-socket transport of the DDE service: a server in this process,
// clients on threads of their own (a client blocks until its reply).

#include "app/instances/dde_client.h"
#include "app/instances/dde_server.h"
#include "components/base/display_key.h"
#include "tests/components/scratch_folder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocalSocket>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

// Service name used by every server and client here. The socket path is written out literally in
// connectRaw, in the first test and in the stale-file test as PerDisplayName("dde-test-System"),
// so that literal has to follow this name if it changes.
constexpr const char* kService = "dde-test";

// Each test gets its own scratch folder whose "run" subfolder serves as the runtime folder, so the
// server's socket lands under dir/run. Members are built in declaration order, so dir exists
// before the two runtime-folder members are made from it.
class DdeTransport : public ::testing::Test {
protected:
    ScratchFolder dir;
    MemoryRuntimeFolder runtime{dir / "run"};
    RuntimeFolderInUse runtimeInUse{dir / "run"};

    // Runs the event loop until the client's reply is there.
    static std::optional<std::string> send(const std::string& macro)
    {
        // The client gets a thread of its own because SendDdeMacro blocks until the reply, and the
        // server can only answer from this thread's event loop. The macro is captured by value, so
        // the thread keeps its own copy.
        auto reply = std::async(std::launch::async, [macro] { return SendDdeMacro(kService, kDdeTopic, macro); });
        QElapsedTimer clock;
        clock.start();
        // Polls the future without blocking and lets Qt process events for up to 10 ms per round,
        // for at most 30 s in all. Calling reply.get() straight away would block the only thread
        // the server runs on, and the reply would never come.
        while (reply.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready && !clock.hasExpired(30000))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // A timeout only records a failure here; get() below still waits for the client thread to
        // end.
        EXPECT_EQ(reply.wait_for(std::chrono::milliseconds(0)), std::future_status::ready) << "no reply";
        return reply.get();
    }

    // A raw connection to the server that sends what the test says.
    int connectRaw() const
    {
        // The same path the first test checks SocketPath() against.
        const std::string path = dir / ("run/" + PerDisplayName("dde-test-System"));
        // Non-blocking, so the recv loops below get EAGAIN instead of stalling the thread that
        // must run the server's event loop.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copies at most one byte fewer than sun_path holds, so the zero-filled address always
        // keeps a terminating NUL. A longer path would be cut short.
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // The caller owns the descriptor and closes it.
        return fd;
    }

    // Whether the server closed Fd (end of file), running the event loop
    // for up to WaitMs meanwhile.
    static bool closedByServer(int fd, int waitMs)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            char byte = 0;
            // Reads one byte at a time and throws any data away. Only end of file (0), or an error
            // other than would-block, such as a reset, counts as the server having closed.
            const ssize_t n = ::recv(fd, &byte, 1, 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
                return true;
            if (clock.hasExpired(waitMs))
                return false;
            // The server gets to run between reads, so it can notice the connection and close it.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }

    // Appends what comes on Fd to Text until the server closes it (true) or
    // WaitMs pass, running the event loop meanwhile.
    static bool readUntilClosed(int fd, std::string& text, int waitMs)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            char buffer[256];
            // n > 0 appends the bytes. n == 0 is end of file. For n < 0, errno decides:
            // would-block means wait again, and anything else counts as closed.
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n > 0)
                text.append(buffer, static_cast<std::size_t>(n));
            else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                return true;
            // The deadline is checked after the read, so bytes that arrived in the last round are
            // still appended before false is returned.
            if (clock.hasExpired(waitMs))
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }
};

TEST_F(DdeTransport, TheReplyOfTheHandlerReachesTheClient)
{
    TDdeServer server(kService, kDdeTopic);
    std::vector<std::string> seen;
    // The handler records every line it is given and answers "OK", which the client should get
    // back as its reply.
    server.OnExecuteMacro = [&seen](const std::vector<std::string>& lines) -> std::optional<std::string> {
        seen.insert(seen.end(), lines.begin(), lines.end());
        return "OK";
    };
    ASSERT_TRUE(server.Listen());
    EXPECT_EQ(server.SocketPath(), dir / ("run/" + PerDisplayName("dde-test-System")));
    EXPECT_EQ(send("[encrypt(\"/a b\")]"), "OK");
    // A macro holding quotes and a space arrives as a single line, unchanged.
    EXPECT_EQ(seen, std::vector<std::string>{"[encrypt(\"/a b\")]"});
}

TEST_F(DdeTransport, WithoutAServerTheClientGetsNothing)
{
    // Nothing listens at the socket path here. The client is expected to return nullopt rather
    // than block, so it is called directly instead of through send().
    EXPECT_EQ(SendDdeMacro(kService, kDdeTopic, "[encrypt(\"/a\")]"), std::nullopt);
}

TEST_F(DdeTransport, MacrosRunOneAtATimeAlsoWhenTheHandlerWaitsForTheUser)
{
    TDdeServer server(kService, kDdeTopic);
    int running = 0;
    int mostAtOnce = 0;
    std::vector<std::string> order;
    // Counts how many handler calls are open at once. The nested event loop below lets the server
    // take in further requests while this call is still open, so mostAtOnce stays 1 only if the
    // server never enters the handler again before it returns.
    server.OnExecuteMacro = [&](const std::vector<std::string>& lines) -> std::optional<std::string> {
        ++running;
        mostAtOnce = std::max(mostAtOnce, running);
        // A dialog: events run while the handler waits.
        QEventLoop wait;
        QTimer::singleShot(50, &wait, &QEventLoop::quit);
        wait.exec();
        order.push_back(lines.front());
        --running;
        return "ERR " + lines.front();
    };
    ASSERT_TRUE(server.Listen());
    auto first = std::async(std::launch::async, [] { return SendDdeMacro(kService, kDdeTopic, "one"); });
    auto second = std::async(std::launch::async, [] { return SendDdeMacro(kService, kDdeTopic, "two"); });
    std::string own;
    // Submit puts a macro from inside the process into the same one-at-a-time queue as the two
    // socket clients; its reply goes to the callback.
    server.Submit("three", [&own](const std::string& reply) { own = reply; });
    QElapsedTimer clock;
    clock.start();
    // Runs events until all three macros are handled and both client threads are done, or 30 s
    // pass.
    while ((order.size() < 3 || first.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready ||
            second.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) &&
           !clock.hasExpired(30000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(first.get(), "ERR one");
    EXPECT_EQ(second.get(), "ERR two");
    EXPECT_EQ(own, "ERR three");
    EXPECT_EQ(mostAtOnce, 1);
    // Only the count is checked, because the order in which the three macros run is not fixed.
    EXPECT_EQ(order.size(), 3u);
}

TEST_F(DdeTransport, ABusyHandlerIsAskedAgainLater)
{
    TDdeServer server(kService, kDdeTopic);
    int calls = 0;
    server.OnExecuteMacro = [&calls](const std::vector<std::string>&) -> std::optional<std::string> {
        // Returning nullopt twice signals a busy handler. The server must ask again, and calls ==
        // 3 shows the reply went out on the first real answer.
        return ++calls < 3 ? std::nullopt : std::optional<std::string>("OK");
    };
    ASSERT_TRUE(server.Listen());
    EXPECT_EQ(send("m"), "OK");
    EXPECT_EQ(calls, 3);
}

TEST_F(DdeTransport, ALiveServerKeepsItsNameAndADeadOnesFileIsReplaced)
{
    auto first = std::make_unique<TDdeServer>(kService, kDdeTopic);
    first->OnExecuteMacro = [](const std::vector<std::string>&) -> std::optional<std::string> { return "first"; };
    ASSERT_TRUE(first->Listen());
    TDdeServer second(kService, kDdeTopic);
    second.OnExecuteMacro = [](const std::vector<std::string>&) -> std::optional<std::string> { return "second"; };
    // A second server must not take the name while the first still listens, and clients keep
    // reaching the first one.
    EXPECT_FALSE(second.Listen());
    EXPECT_EQ(send("m"), "first");

    first.reset();
    // What a server that died leaves: a bound socket file nobody listens on.
    const std::string path = dir / ("run/" + PerDisplayName("dde-test-System"));
    // Binding without listen and then closing leaves the socket file on disk with nobody behind
    // it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(fs::exists(path));
    // The second server must now tell the dead file from a live server, take over the path and
    // serve.
    EXPECT_TRUE(second.Listen());
    EXPECT_EQ(send("m"), "second");
}

TEST_F(DdeTransport, AnIncompleteRequestIsClosedAfterAWhile)
{
    TDdeServer server(kService, kDdeTopic);
    server.OnExecuteMacro = [](const std::vector<std::string>&) -> std::optional<std::string> { return "OK"; };
    ASSERT_TRUE(server.Listen());
    // Nothing, half a header, a header and half the macro.
    const std::vector<std::string> parts = {std::string(), std::string("\0\0", 2),
                                            DdeFrame("[encrypt(\"/a\")]").substr(0, 9)};
    std::vector<int> stalled;
    for (const std::string& part : parts) {
        stalled.push_back(connectRaw());
        ASSERT_EQ(::send(stalled.back(), part.data(), part.size(), 0), static_cast<ssize_t>(part.size()));
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Each stalled connection must be closed by the server within four times the request
        // timeout; the byte count sent is printed on failure.
        EXPECT_TRUE(closedByServer(stalled[i], kDdeRequestTimeoutMs * 4)) << parts[i].size() << " bytes sent";
        ::close(stalled[i]);
    }
    // Stalled connections must not leave the server unable to serve.
    EXPECT_EQ(send("m"), "OK");
}

// A crowd of desktop actions is served, not turned away: beyond the bound a
// client waits, connected, for one before it to be done.
TEST_F(DdeTransport, ConnectionsBeyondTheBoundWaitTheirTurn)
{
    TDdeServer server(kService, kDdeTopic);
    server.OnExecuteMacro = [](const std::vector<std::string>&) -> std::optional<std::string> { return "OK"; };
    ASSERT_TRUE(server.Listen());
    std::vector<int> held;
    // Fills every place. Each held connection sends nothing and must stay open for at least 20 ms.
    for (int i = 0; i < kMaxDdeClients; ++i) {
        held.push_back(connectRaw());
        EXPECT_FALSE(closedByServer(held.back(), 20)) << i;
    }
    const int extra = connectRaw();
    const std::string frame = DdeFrame("m");
    ASSERT_EQ(::send(extra, frame.data(), frame.size(), 0), static_cast<ssize_t>(frame.size()));
    std::string reply;
    // With every place taken, the extra client's complete request must not be answered and closed
    // within 200 ms.
    EXPECT_FALSE(readUntilClosed(extra, reply, 200)) << "served while every place was taken";
    ::close(held.front());
    // Closing one held connection frees a place, so the waiting client is served within four times
    // the request timeout.
    EXPECT_TRUE(readUntilClosed(extra, reply, kDdeRequestTimeoutMs * 4));
    // The reply comes back in the same framing the request used.
    EXPECT_EQ(reply, DdeFrame("OK"));
    ::close(extra);
    for (std::size_t i = 1; i < held.size(); ++i)
        ::close(held[i]);
    EXPECT_EQ(send("m"), "OK");
}

TEST_F(DdeTransport, AnOversizedMacroIsNotRead)
{
    TDdeServer server(kService, kDdeTopic);
    bool called = false;
    server.OnExecuteMacro = [&called](const std::vector<std::string>&) -> std::optional<std::string> {
        called = true;
        return "OK";
    };
    ASSERT_TRUE(server.Listen());
    // One byte over kMaxDdeMacro: the server drops the request without calling the handler, and
    // the client reports this message instead of a reply.
    EXPECT_EQ(send(std::string(kMaxDdeMacro + 1, 'x')), "ERR The DDE server ended without a reply.");
    EXPECT_FALSE(called);
    // A macro of exactly kMaxDdeMacro bytes is still accepted, so the bound is inclusive.
    EXPECT_EQ(send(std::string(kMaxDdeMacro, 'x')), "OK");
    EXPECT_TRUE(called);
}

} // namespace
} // namespace morvel::test
