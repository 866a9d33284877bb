/*
 * Runs the PDF helper as a child process and speaks the frame protocol with it from the Qt event
 * loop. start copies the document into a sealed memfd, makes a socket pair and spawns the helper
 * with them on descriptors 3 and 4; Open then sends an Open frame and waits for Opened. Requests
 * queue in requests_, and only the front one is sent; each answer pops it and sends the next.
 * Replies reach pending_ through a socket notifier, and any failure, timeout or bad frame goes
 * through fail, which ends the helper and drops all queued state before emitting Failed.
 */
#include "app/core/pdf_helper_process.h"

#include "app/core/pdf_frames.h"
#include "components/widgets/encoding/qt_file_names.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace morvel {

namespace {

// Internal request kinds; send turns them into Render and Text frames.
constexpr int kRequestPage = 1;
constexpr int kRequestText = 2;

// The descriptors the helper finds its document and its socket on.
constexpr int kHelperDocumentFd = 3;
constexpr int kHelperSocketFd = 4;

// A descriptor moved above the ones the helper's are dup'ed to, so that each
// dup in the child really clears close-on-exec.
int movedHigh(int fd)
{
    // Only descriptors 0 through 4 are moved. A document already on 3 would make dup2(3, 3) a
    // no-op that leaves close-on-exec set, so the helper would not receive it.
    if (fd < 0 || fd > kHelperSocketFd)
        return fd;
    // The copy lands at 10 or above; on failure -1 comes back with the original closed, which
    // start treats as not ready.
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 10);
    ::close(fd);
    return moved;
}

// The program's environment, drawing without a display: the helper draws
// into pictures and never speaks to the window system.
std::vector<std::string> helperEnvironment()
{
    std::vector<std::string> variables;
    // The 16 compared characters are exactly "QT_QPA_PLATFORM=", so any existing setting is
    // dropped before offscreen is added.
    for (char** at = environ; *at != nullptr; ++at)
        if (std::strncmp(*at, "QT_QPA_PLATFORM=", 16) != 0)
            variables.emplace_back(*at);
    variables.emplace_back("QT_QPA_PLATFORM=offscreen");
    return variables;
}

} // namespace

QString PdfFailureText(TPdfFailure failure)
{
    // None yields an empty text.
    switch (failure) {
    case TPdfFailure::None:
        break;
    case TPdfFailure::Damaged:
        return QStringLiteral("the file is damaged or is no PDF");
    case TPdfFailure::OwnPassword:
        return QStringLiteral("it is protected by a password of its own");
    case TPdfFailure::HelperEnded:
        return QStringLiteral("the drawing helper ended before it was done");
    case TPdfFailure::TooLong:
        return QStringLiteral("drawing it took too long");
    case TPdfFailure::HelperMissing:
        return QStringLiteral("the drawing helper is missing");
    case TPdfFailure::HelperNotStarted:
        return QStringLiteral("the drawing helper could not start");
    case TPdfFailure::Garbled:
        return QStringLiteral("the drawing helper gave an answer that makes no sense");
    }
    return {};
}

TPdfHelperProcess::TPdfHelperProcess(QObject* parent) : QObject(parent)
{
    limit_.setSingleShot(true);
    // Single-shot: Open and send restart it for each wait, and handleFrame stops it when any frame
    // arrives.
    connect(&limit_, &QTimer::timeout, this, [this] { fail(TPdfFailure::TooLong); });
}

TPdfHelperProcess::~TPdfHelperProcess()
{
    endHelper();
}

void TPdfHelperProcess::Open(const SecureBuffer& bytes)
{
    // Ends any earlier helper and resets state before a new one starts.
    Close();
    state_ = TPdfState::Loading;
    // start has already called fail, so the state is Failed.
    if (!start(bytes))
        return;
    const SecureBuffer frame = EncodePdfFrame(TPdfFrameKind::Open, nullptr, 0);
    // On a failed write, readReplies picks up any reason the helper sent first; if that already
    // failed and closed socket_, a second failure is not reported.
    if (!WriteAll(socket_, frame.data(), frame.size())) {
        // It may have ended on the document alone, saying why first.
        readReplies();
        if (socket_ >= 0)
            fail(TPdfFailure::HelperEnded);
        return;
    }
    // The limit starts only once the Open frame is written.
    limit_.start(timeLimitMs_);
}

void TPdfHelperProcess::Close()
{
    endHelper();
    state_ = TPdfState::Null;
    pageSizes_.clear();
    failure_ = TPdfFailure::None;
    failReason_.clear();
}

bool TPdfHelperProcess::start(const SecureBuffer& bytes)
{
    // The helper must sit beside the running executable and be executable.
    const std::string helper = FromQtFileName(QCoreApplication::applicationDirPath()) + "/morvel-pdf";
    if (::access(helper.c_str(), X_OK) != 0) {
        fail(TPdfFailure::HelperMissing, ToQtFileName(helper));
        return false;
    }
    // The document lies in memory that has no name and can no longer change
    // once sealed; the helper maps it read-only.
    int document = movedHigh(memfd_create("morvel-pdf-document", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    int pair[2] = {-1, -1};
    // The steps are ordered: the bytes are written before F_SEAL_WRITE forbids writing, and the
    // socket pair is made only if sealing succeeded.
    bool ready = document >= 0 && WriteAll(document, bytes.data(), bytes.size()) &&
                 fcntl(document, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) == 0 &&
                 socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) == 0;
    if (ready) {
        pair[0] = movedHigh(pair[0]);
        pair[1] = movedHigh(pair[1]);
        ready = pair[0] >= 0 && pair[1] >= 0;
    }
    if (ready) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // In the child, dup2 onto 3 and 4 clears close-on-exec, so the helper keeps these two
        // while the parent's CLOEXEC descriptors close.
        posix_spawn_file_actions_adddup2(&actions, document, kHelperDocumentFd);
        posix_spawn_file_actions_adddup2(&actions, pair[1], kHelperSocketFd);
        std::vector<std::string> variables = helperEnvironment();
        std::vector<char*> environment;
        for (std::string& variable : variables)
            environment.push_back(variable.data());
        environment.push_back(nullptr);
        std::string name = "morvel-pdf";
        char* arguments[] = {name.data(), nullptr};
        // The environment pointers refer into variables, which must outlive this call.
        ready = posix_spawn(&pid_, helper.c_str(), &actions, nullptr, arguments, environment.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
        if (!ready)
            pid_ = 0;
    }
    // The parent closes its document copy and the child's socket end whether or not the spawn
    // succeeded; a started helper holds its own.
    if (document >= 0)
        ::close(document);
    if (pair[1] >= 0)
        ::close(pair[1]);
    if (!ready) {
        if (pair[0] >= 0)
            ::close(pair[0]);
        fail(TPdfFailure::HelperNotStarted, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    socket_ = pair[0];
    // Non-blocking, so the read loop in readReplies stops on EAGAIN instead of waiting.
    fcntl(socket_, F_SETFL, fcntl(socket_, F_GETFL) | O_NONBLOCK);
    notifier_ = std::make_unique<QSocketNotifier>(socket_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &TPdfHelperProcess::readReplies);
    return true;
}

void TPdfHelperProcess::RequestPage(int page, QSize size)
{
    if (state_ != TPdfState::Ready || page < 0 || page >= pageSizes_.size() || size.isEmpty())
        return;
    requests_.push_back({kRequestPage, page, size});
    // The request is sent only when the queue was empty; otherwise the front one is with the
    // helper, and this waits for nextRequest after that answer.
    if (requests_.size() == 1)
        nextRequest();
}

void TPdfHelperProcess::RequestText(int page)
{
    if (state_ != TPdfState::Ready || page < 0 || page >= pageSizes_.size())
        return;
    requests_.push_back({kRequestText, page, {}});
    if (requests_.size() == 1)
        nextRequest();
}

void TPdfHelperProcess::nextRequest()
{
    if (requests_.empty() || state_ != TPdfState::Ready)
        return;
    send(requests_.front());
}

void TPdfHelperProcess::send(const Request& request)
{
    SecureBuffer frame;
    if (request.kind == kRequestPage) {
        const int32_t values[3] = {request.page, request.size.width(), request.size.height()};
        frame = EncodePdfFrame(TPdfFrameKind::Render, values, sizeof values);
    } else {
        const int32_t value = request.page;
        frame = EncodePdfFrame(TPdfFrameKind::Text, &value, sizeof value);
    }
    if (!WriteAll(socket_, frame.data(), frame.size())) {
        fail(TPdfFailure::HelperEnded);
        return;
    }
    limit_.start(timeLimitMs_);
}

void TPdfHelperProcess::readReplies()
{
    char chunk[65536];
    bool ended = false;
    for (;;) {
        // Reads until EAGAIN; a return of 0, or any other error, means the helper's end closed.
        const ssize_t got = ::read(socket_, chunk, sizeof chunk);
        if (got > 0) {
            pending_.append(chunk, static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        ended = true;
        break;
    }
    // The stack chunk held decrypted content.
    SecureWipe(chunk, sizeof chunk);
    // A helper that gives up replies why and ends at once: its last reply
    // is read before its end counts.
    try {
        // Checked each turn because handleFrame may call fail, which closes socket_ and clears
        // pending_.
        while (socket_ >= 0) {
            std::optional<TPdfFrame> frame = TakePdfFrame(pending_);
            if (!frame)
                break;
            handleFrame(static_cast<int>(frame->kind), frame->payload);
        }
    } catch (const std::exception& error) {
        fail(TPdfFailure::Garbled, QString::fromUtf8(error.what()));
        return;
    }
    // An end is reported only if no frame has already failed the helper.
    if (ended && socket_ >= 0)
        fail(TPdfFailure::HelperEnded);
}

void TPdfHelperProcess::handleFrame(int kind, const SecureBuffer& payload)
{
    // Any frame ends the current wait; send restarts the limit for the next request.
    limit_.stop();
    switch (static_cast<TPdfFrameKind>(kind)) {
    case TPdfFrameKind::Opened: {
        const int32_t count = PdfFrameInts(payload, 1)[0];
        // For example, a count of 2 needs 4 + 2 * 2 * 4 = 20 bytes exactly; any other size is
        // garbled.
        if (count < 0 || payload.size() != sizeof(int32_t) + static_cast<std::size_t>(count) * 2 * sizeof(float)) {
            fail(TPdfFailure::Garbled);
            return;
        }
        std::vector<float> sizes(static_cast<std::size_t>(count) * 2);
        std::memcpy(sizes.data(), payload.data() + sizeof(int32_t), sizes.size() * sizeof(float));
        pageSizes_.clear();
        for (int32_t i = 0; i < count; ++i)
            pageSizes_.append(QSizeF(sizes[2 * i], sizes[2 * i + 1]));
        state_ = TPdfState::Ready;
        emit Opened();
        break;
    }
    case TPdfFrameKind::Page: {
        const std::vector<int32_t> head = PdfFrameInts(payload, 3);
        const std::size_t headSize = 3 * sizeof(int32_t);
        const int64_t width = head[1], height = head[2];
        if (requests_.empty() || width <= 0 || height <= 0 ||
            payload.size() != headSize + static_cast<std::size_t>(width * height * 4)) {
            fail(TPdfFailure::Garbled);
            return;
        }
        QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32_Premultiplied);
        // Payload rows are packed at width * 4 bytes each and are copied row by row into the
        // image.
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(image.scanLine(y), payload.data() + headSize + static_cast<std::size_t>(y) * width * 4,
                        static_cast<std::size_t>(width) * 4);
        requests_.pop_front();
        // The page number emitted is the one the helper reported.
        emit PageRendered(head[0], image);
        nextRequest();
        break;
    }
    case TPdfFrameKind::PageText: {
        const int32_t page = PdfFrameInts(payload, 1)[0];
        // PdfFrameInts has already read 0 from a short payload; the frame is rejected here before
        // that value is used.
        if (requests_.empty() || payload.size() < sizeof(int32_t)) {
            fail(TPdfFailure::Garbled);
            return;
        }
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(payload.data()) + sizeof(int32_t),
                                               static_cast<qsizetype>(payload.size() - sizeof(int32_t)));
        requests_.pop_front();
        emit PageTextRead(page, text);
        nextRequest();
        break;
    }
    case TPdfFrameKind::Failed:
        // The helper gives up only on a document it cannot read.
        fail(TPdfFailure::Damaged);
        break;
    case TPdfFrameKind::Locked:
        fail(TPdfFailure::OwnPassword);
        break;
    default:
        fail(TPdfFailure::Garbled);
        break;
    }
}

void TPdfHelperProcess::fail(TPdfFailure failure, const QString& detail)
{
    // Ending the helper first stops any further replies from arriving.
    endHelper();
    pageSizes_.clear();
    state_ = TPdfState::Failed;
    failure_ = failure;
    // A detail is appended in parentheses, such as "the drawing helper is missing (path)".
    failReason_ = detail.isEmpty() ? PdfFailureText(failure)
                                   : PdfFailureText(failure) + QStringLiteral(" (") + detail + QLatin1Char(')');
    emit Failed(failReason_);
}

void TPdfHelperProcess::endHelper()
{
    limit_.stop();
    // The notifier goes before the socket closes, so it never watches a closed descriptor.
    notifier_.reset();
    if (socket_ >= 0) {
        ::close(socket_);
        socket_ = -1;
    }
    if (pid_ > 0) {
        // Whatever the helper held of the document goes with its memory.
        ::kill(pid_, SIGKILL);
        // Reaps the killed helper, retrying on EINTR, so no zombie remains.
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {}
        pid_ = 0;
    }
    // A later helper starts with no stale bytes or queued requests.
    pending_.clear();
    requests_.clear();
}

} // namespace morvel
