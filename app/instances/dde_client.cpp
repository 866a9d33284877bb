/*
 * Client side of the local DDE service. It joins the command-line pieces into a macro and connects
 * to the socket for the service and topic, retrying for up to three seconds while the server is
 * busy. It then writes the framed macro and reads one reply framed by a 4-byte length. The reply
 * is printed, and the exit status follows from it. kNoReply stands in for the reply whenever the
 * connection ends before a whole frame arrives.
 */
#include "app/instances/dde_client.h"

#include "app/instances/dde_macro.h"
#include "app/instances/dde_server.h"
#include "components/widgets/encoding/qt_file_names.h"

#include <QElapsedTimer>
#include <QLocalSocket>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace morvel {

namespace {

// The length prefix is read most significant byte first.
constexpr qint64 kHeaderSize = 4;
constexpr int kConnectTimeoutMs = 3000;
constexpr int kConnectRetryMs = 50;
// A reply repeats at most the macro after a short text.
constexpr std::uint32_t kMaxReply = kMaxDdeMacro + 1024;

const char* const kNoReply = "ERR The DDE server ended without a reply.";

} // namespace

std::optional<std::string> DdeMacroOfArguments(const QStringList& arguments)
{
    if (arguments.size() < 2 || !arguments.front().startsWith(QStringLiteral("-DDE")))
        return std::nullopt;
    std::string macro;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const std::string piece = FromQtFileName(arguments[i]);
        // Arguments 1, 3, … pass unchanged, while 2, 4, … get their quotes doubled. For example,
        // "-DDE", `[encrypt("`, `a"b`, `")]` gives `[encrypt("a""b")]`.
        macro += i % 2 == 0 ? DoubleDdeQuotes(piece) : piece;
    }
    return macro;
}

std::optional<std::string> SendDdeMacro(const std::string& service, const std::string& topic, const std::string& macro)
{
    const std::string path = DdeSocketPath(service, topic);
    if (path.empty())
        return std::nullopt;
    QLocalSocket socket;
    // A server whose listening queue is full turns a client away for the
    // moment only: try again until the time is up. No server: nothing.
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        socket.connectToServer(ToQtFileName(path));
        // The wait gets the time remaining, but at least 1 ms, so a clock that has run out never
        // yields -1, which would mean no limit.
        if (socket.waitForConnected(static_cast<int>(std::max<qint64>(1, kConnectTimeoutMs - clock.elapsed()))))
            break;
        const QLocalSocket::LocalSocketError error = socket.error();
        socket.abort();
        // Only timeout and resource errors are retried. Any other error, such as no server
        // listening, returns nothing at once.
        const bool busy = error == QLocalSocket::SocketTimeoutError || error == QLocalSocket::SocketResourceError;
        if (!busy || clock.hasExpired(kConnectTimeoutMs))
            return std::nullopt;
        QThread::msleep(kConnectRetryMs);
    }

    const std::string frame = DdeFrame(macro);
    socket.write(frame.data(), static_cast<qint64>(frame.size()));
    // There is no time limit here: only a write error ends the wait.
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(-1))
            return std::string(kNoReply);

    // The server may wait for the user: no time limit, but a server that
    // ends closes the connection.
    QByteArray received;
    for (;;) {
        received += socket.readAll();
        if (received.size() >= kHeaderSize) {
            std::uint32_t length = 0;
            for (int i = 0; i < kHeaderSize; ++i)
                length = (length << 8) | static_cast<unsigned char>(received[i]);
            // An oversized length is rejected before waiting for that many bytes.
            if (length > kMaxReply)
                return std::string(kNoReply);
            if (received.size() >= kHeaderSize + static_cast<qint64>(length))
                return received.mid(kHeaderSize, length).toStdString();
        }
        // Once the connection is gone and nothing is left to read, no whole frame can arrive.
        if (socket.state() != QLocalSocket::ConnectedState && socket.bytesAvailable() == 0)
            return std::string(kNoReply);
        if (!socket.waitForReadyRead(-1) && socket.bytesAvailable() == 0)
            return std::string(kNoReply);
    }
}

int PrintDdeReply(const std::string& reply)
{
    std::fwrite(reply.data(), 1, reply.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    // "OK" and "OK 3 files" give 0. "OKAY" and any "ERR …" give 1.
    return reply == "OK" || reply.starts_with("OK ") ? 0 : 1;
}

} // namespace morvel
