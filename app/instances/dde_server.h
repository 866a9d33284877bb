#pragma once
// The program's DDE service on a per-user local socket: other programs (the
// desktop's "Encrypt with Morvel" action through "morvel -DDE MACRO") send a
// macro to the topic and get one reply, "OK" or "ERR " and a text.
//
// The socket is <user runtime folder>/<service>-<topic>@<display key>: that
// folder lets no one but the user in, and a macro sent on one display is
// served there. One request per connection: a 4-byte big-endian length and
// the macro's bytes; the reply is framed the same way. Macros run one at a
// time in arrival order, also when the handler waits in a dialog of its own.

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace morvel {

inline constexpr const char* kDdeTopic = "System";
// A macro longer than this is not read: the connection is dropped.
inline constexpr std::uint32_t kMaxDdeMacro = 64 * 1024;
// A client that has not sent its whole request this long after connecting
// is dropped, so a stalled peer holds no connection for ever.
inline constexpr int kDdeRequestTimeoutMs = 3000;
// Connections served at once; later ones wait in the listening queue.
inline constexpr int kMaxDdeClients = 16;

// The program's file name up to its first dot ("morvel").
std::string DdeServiceName();
// Empty when the user has no private runtime folder.
std::string DdeSocketPath(std::string_view service, std::string_view topic);

// The frame of one request or reply.
std::string DdeFrame(std::string_view payload);

class TDdeServer : public QObject {
    Q_OBJECT
public:
    // The reply to one macro (its lines), or nothing when the instance cannot
    // take it now: it is then offered again a little later.
    using THandler = std::function<std::optional<std::string>(const std::vector<std::string>& lines)>;

    TDdeServer(std::string service, std::string topic, QObject* parent = nullptr);
    ~TDdeServer() override;

    // Serves unless a live server already has the name (a file left by a
    // dead one is replaced). False when not serving.
    bool Listen();
    bool IsListening() const;
    const std::string& SocketPath() const { return socketPath_; }

    THandler OnExecuteMacro;

    // A macro of this process's own, queued like a client's; Done gets the
    // reply.
    void Submit(std::string macro, std::function<void(const std::string& reply)> done);

private:
    struct TRequest {
        std::string Macro;
        std::function<void(const std::string& reply)> Done;
    };

    void acceptClients();
    void readRequest(QLocalSocket* client);
    void scheduleRun(int delayMs);
    void runNext();

    std::string service_;
    std::string topic_;
    std::string socketPath_;
    QLocalServer* server_ = nullptr;
    std::deque<TRequest> queue_;
    int clients_ = 0; // connections open now
    bool running_ = false;
    bool scheduled_ = false;
};

} // namespace morvel
