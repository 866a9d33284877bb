/*
 * Serves macros over a per-user local socket. Listen claims the socket name, acceptClients takes
 * connections up to kMaxDdeClients, and readRequest reads one length-framed macro from each and
 * passes it to Submit. Submit appends to a queue that runNext drains one request at a time through
 * OnExecuteMacro. runNext is always reached from a timer, so a handler never runs inside the call
 * that queued its request. A handler that returns nothing leaves its request at the front to be
 * offered again after kRetryDelayMs. Each reply goes back framed by DdeFrame, and the connection
 * is then closed.
 */
#include "app/instances/dde_server.h"

#include "app/core/encrypted_names.h"
#include "components/base/display_key.h"
#include "components/base/runtime_folder.h"
#include "components/base/system_utils.h"
#include "components/base/file_utils.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <exception>

namespace morvel {

namespace {

constexpr int kHeaderSize = 4;
constexpr int kProbeTimeoutMs = 1000;
// A job of the window's own holds the cipher: ask again after this long.
constexpr int kRetryDelayMs = 250;

// QFile::decodeName turns the path's bytes into a QString the way Qt decodes local file names.
QString socketName(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// Big-endian: header bytes 00 00 01 02 give (1 << 8) | 2 = 258. The cast to unsigned char keeps a
// byte above 0x7F from sign-extending into the high bits. The caller peeks only once kHeaderSize
// bytes are buffered.
std::uint32_t readLength(const QByteArray& header)
{
    std::uint32_t length = 0;
    for (int i = 0; i < kHeaderSize; ++i)
        length = (length << 8) | static_cast<unsigned char>(header[i]);
    return length;
}

} // namespace

// The module's file name cut at its first dot, so "morvel.bin" gives "morvel". A name that starts
// with a dot gives an empty service and the fallback.
std::string DdeServiceName()
{
    const std::string name = ExtractFileName(ModuleFileName());
    const std::string service = name.substr(0, name.find('.'));
    return service.empty() ? std::string("morvel") : service;
}

// An empty runtime folder gives an empty path, and Listen then fails rather than fall back to a
// shared place.
std::string DdeSocketPath(std::string_view service, std::string_view topic)
{
    const std::string folder = UserRuntimeFolder();
    if (folder.empty())
        return {};
    return folder + "/" + PerDisplayName(std::string(service) + "-" + std::string(topic));
}

// High byte first, matching readLength: a 258-byte payload is preceded by 00 00 01 02.
std::string DdeFrame(std::string_view payload)
{
    const auto length = static_cast<std::uint32_t>(payload.size());
    std::string frame;
    frame.reserve(kHeaderSize + payload.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        frame += static_cast<char>((length >> shift) & 0xFF);
    frame.append(payload);
    return frame;
}

TDdeServer::TDdeServer(std::string service, std::string topic, QObject* parent)
    : QObject(parent), service_(std::move(service)), topic_(std::move(topic))
{
    server_ = new QLocalServer(this);
    connect(server_, &QLocalServer::newConnection, this, &TDdeServer::acceptClients);
}

TDdeServer::~TDdeServer()
{
    // Only our own socket goes: another server may have taken the name.
    if (server_->isListening())
        server_->close();
}

bool TDdeServer::IsListening() const
{
    return server_->isListening();
}

// socketPath_ is recorded even when listening then fails, so SocketPath shows the name that was
// tried.
bool TDdeServer::Listen()
{
    if (server_->isListening())
        return true;
    socketPath_ = DdeSocketPath(service_, topic_);
    if (socketPath_.empty())
        return false;
    const QString name = socketName(socketPath_);
    if (server_->listen(name))
        return true;
    if (server_->serverError() != QAbstractSocket::AddressInUseError)
        return false;
    // The name is taken. A server that answers within kProbeTimeoutMs is alive and keeps it, while
    // silence means a stale socket file.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(kProbeTimeoutMs)) {
        probe.abort();
        return false;
    }
    // Left behind by a server that died.
    QLocalServer::removeServer(name);
    return server_->listen(name);
}

void TDdeServer::acceptClients()
{
    // Beyond the cap a client waits in the listening queue, connected, and is
    // taken when one before it is done: a crowd of desktop actions is served,
    // not turned away.
    while (clients_ < kMaxDdeClients && server_->hasPendingConnections()) {
        // Each client counts as long as it exists. Its destruction frees a slot and queues another
        // pass, so connections left pending at the cap are still picked up.
        QLocalSocket* client = server_->nextPendingConnection();
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        ++clients_;
        connect(client, &QObject::destroyed, this, [this] {
            --clients_;
            QMetaObject::invokeMethod(this, &TDdeServer::acceptClients, Qt::QueuedConnection);
        });
        // The buffer never holds more than one whole request.
        client->setReadBufferSize(kHeaderSize + kMaxDdeMacro);
        connect(client, &QLocalSocket::readyRead, this, [this, client] { readRequest(client); });
        // The deadline is the client's child, so it dies with it, and readRequest finds it by this
        // object name to stop it. A timeout aborts and deletes the client, which decrements
        // clients_ through destroyed.
        auto* deadline = new QTimer(client);
        deadline->setObjectName(QStringLiteral("RequestDeadline"));
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, client, [client] {
            client->abort();
            client->deleteLater();
        });
        deadline->start(kDdeRequestTimeoutMs);
        // Bytes may have arrived before readyRead was connected, so the request is tried at once.
        readRequest(client);
    }
}

void TDdeServer::readRequest(QLocalSocket* client)
{
    if (client->bytesAvailable() < kHeaderSize)
        return;
    // The header is only peeked, so it is consumed together with a complete macro, never on its
    // own.
    const std::uint32_t length = readLength(client->peek(kHeaderSize));
    if (length > kMaxDdeMacro) {
        client->abort();
        return;
    }
    if (client->bytesAvailable() < kHeaderSize + static_cast<qint64>(length))
        return;
    client->read(kHeaderSize);
    std::string macro = client->read(length).toStdString();
    // One request per connection; it is whole, so the reply may take as long
    // as the user's answers.
    disconnect(client, &QLocalSocket::readyRead, this, nullptr);
    if (auto* deadline = client->findChild<QTimer*>(QStringLiteral("RequestDeadline")))
        deadline->stop();

    // The reply may come after the socket was deleted (deadline, hang-up): QPointer then reads
    // null. A socket that is no longer connected gets nothing.
    QPointer<QLocalSocket> guarded(client);
    Submit(std::move(macro), [guarded](const std::string& reply) {
        if (!guarded || guarded->state() != QLocalSocket::ConnectedState)
            return;
        const std::string frame = DdeFrame(reply);
        guarded->write(frame.data(), static_cast<qint64>(frame.size()));
        guarded->disconnectFromServer();
    });
}

// Client macros and the process's own share this queue, so both run in arrival order.
void TDdeServer::Submit(std::string macro, std::function<void(const std::string& reply)> done)
{
    queue_.push_back({std::move(macro), std::move(done)});
    scheduleRun(0);
}

void TDdeServer::scheduleRun(int delayMs)
{
    // At most one run is pending. A Submit during a retry delay does not shorten it, and runNext
    // reschedules itself while requests remain.
    if (scheduled_)
        return;
    scheduled_ = true;
    QTimer::singleShot(delayMs, this, [this] {
        scheduled_ = false;
        runNext();
    });
}

void TDdeServer::runNext()
{
    // A handler in a dialog lets events run: what arrives meanwhile waits.
    if (running_ || queue_.empty())
        return;
    running_ = true;
    std::optional<std::string> reply;
    try {
        // The macro goes in as a one-element list of lines. A missing handler or a thrown
        // exception becomes an ERR reply, so that request is answered and removed, not retried.
        reply = OnExecuteMacro ? OnExecuteMacro({queue_.front().Macro}) : std::optional<std::string>("ERR No handler.");
    } catch (const std::exception& error) {
        reply = std::string("ERR ") + error.what();
    } catch (...) {
        reply = std::string("ERR Unexpected error.");
    }
    running_ = false;
    // No reply: the request stays at the front and everything behind it waits.
    if (!reply) {
        scheduleRun(kRetryDelayMs);
        return;
    }
    // Moved out and popped before Done runs, so a Done that submits again finds the queue already
    // advanced.
    TRequest request = std::move(queue_.front());
    queue_.pop_front();
    if (request.Done)
        request.Done(*reply);
    if (!queue_.empty())
        scheduleRun(0);
}

} // namespace morvel
