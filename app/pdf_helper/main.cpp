// morvel-pdf: opens, draws and reads the one PDF document the program hands
// it, in a process of its own, so that nothing the PDF library keeps or any
// loop it falls into outlives the document. The document lies in the sealed
// memory file on descriptor 3; requests come and answers go on the socket
// on descriptor 4. The helper ends when the socket closes.

#include "app/core/pdf_frames.h"

#include <QBuffer>
#include <QByteArray>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QPdfDocument>
#include <QPdfSelection>

#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

namespace {

using namespace morvel;

// Both descriptors come open from the program that starts the helper. main checks them with fstat
// before anything else, and it closes the document descriptor once the document is mapped.
constexpr int kDocumentFd = 3;
constexpr int kSocketFd = 4;

// Neither a core file nor another process's debugger may read the
// document; and the helper never outlives the program.
void guardProcess()
{
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    // The parent-death signal is set before the parent is checked. If the parent had already ended
    // and the helper now hangs under init (pid 1), the signal would never come, so the helper
    // leaves at once.
    prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
    if (getppid() == 1)
        _exit(1);
}

// Frames one answer with EncodePdfFrame and writes it whole. A false result means the socket write
// failed, and every caller ends the conversation on it.
bool reply(TPdfFrameKind kind, const void* payload, std::size_t size)
{
    const SecureBuffer frame = EncodePdfFrame(kind, payload, size);
    return WriteAll(kSocketFd, frame.data(), frame.size());
}

bool replyFailed(const char* reason)
{
    // The reason goes as the frame's payload, without its terminating zero.
    return reply(TPdfFrameKind::Failed, reason, std::strlen(reason));
}

// Reads exactly Size bytes; false at the end of the socket.
bool readAll(void* data, std::size_t size)
{
    char* at = static_cast<char*>(data);
    while (size > 0) {
        // A read interrupted by a signal is tried again. Zero (the other end closed) or any other
        // error returns false and leaves the buffer partly filled.
        const ssize_t got = ::read(kSocketFd, at, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        at += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool load(QPdfDocument& document, QBuffer& buffer)
{
    // The document may load asynchronously, so a local event loop waits for Ready or Error. The
    // connection is made before load so that no change of status is missed, and exec is skipped
    // when loading already finished inside load.
    QEventLoop wait;
    QObject::connect(&document, &QPdfDocument::statusChanged, &wait, [&](QPdfDocument::Status status) {
        if (status == QPdfDocument::Status::Ready || status == QPdfDocument::Status::Error)
            wait.quit();
    });
    document.load(&buffer);
    if (document.status() == QPdfDocument::Status::Loading)
        wait.exec();
    return document.status() == QPdfDocument::Status::Ready;
}

bool answerOpen(QPdfDocument& document)
{
    // The Opened payload is the page count and then each page's width and height in points as
    // floats. For example, 3 pages give 4 + 3 * 8 = 28 bytes.
    const int32_t count = document.pageCount();
    SecureBuffer payload(sizeof count + static_cast<std::size_t>(count) * 2 * sizeof(float));
    std::memcpy(payload.data(), &count, sizeof count);
    for (int32_t page = 0; page < count; ++page) {
        const QSizeF size = document.pagePointSize(page);
        const float values[2] = {static_cast<float>(size.width()), static_cast<float>(size.height())};
        std::memcpy(payload.data() + sizeof count + static_cast<std::size_t>(page) * sizeof values, values,
                    sizeof values);
    }
    return reply(TPdfFrameKind::Opened, payload.data(), payload.size());
}

bool answerRender(QPdfDocument& document, const int32_t (&request)[3])
{
    const QSize size(request[1], request[2]);
    // This rejects a page out of range, an empty size, and a size whose four-byte pixels would not
    // fit in one frame. The pixel bytes are counted in 64 bits, so a large width times height
    // cannot overflow int.
    if (request[0] < 0 || request[0] >= document.pageCount() || size.isEmpty() ||
        static_cast<int64_t>(size.width()) * size.height() * 4 > kMaxPdfPayload - 16)
        return replyFailed("a page was asked for that the document does not have");
    // The conversion makes each row exactly width * 4 bytes. A failed render becomes a white page
    // of the asked size, so the program still gets a Page answer.
    QImage image = document.render(request[0], size).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
    }
    const std::size_t row = static_cast<std::size_t>(image.width()) * 4;
    // The Page payload is the page, width and height as three int32 values, then the rows back to
    // back.
    SecureBuffer payload(3 * sizeof(int32_t) + row * static_cast<std::size_t>(image.height()));
    const int32_t head[3] = {request[0], image.width(), image.height()};
    std::memcpy(payload.data(), head, sizeof head);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(payload.data() + sizeof head + row * static_cast<std::size_t>(y), image.constScanLine(y), row);
    return reply(TPdfFrameKind::Page, payload.data(), payload.size());
}

bool answerText(QPdfDocument& document, int32_t page)
{
    // A page out of range still gets an answer: its number with no text, so every request has one
    // reply.
    const QByteArray text =
        page >= 0 && page < document.pageCount() ? document.getAllText(page).text().toUtf8() : QByteArray();
    SecureBuffer payload(sizeof page + static_cast<std::size_t>(text.size()));
    std::memcpy(payload.data(), &page, sizeof page);
    if (!text.isEmpty())
        std::memcpy(payload.data() + sizeof page, text.constData(), static_cast<std::size_t>(text.size()));
    return reply(TPdfFrameKind::PageText, payload.data(), payload.size());
}

int serve(QPdfDocument& document)
{
    for (;;) {
        uint32_t header[2];
        // Each request is a kind and a payload length. A length above the 12 bytes of three int32
        // values ends the helper. A shorter payload leaves the remaining values at zero; for
        // example, a Text request of 4 bytes fills values[0] only.
        if (!readAll(header, sizeof header) || header[1] > 64)
            return 0;
        int32_t values[3] = {0, 0, 0};
        if (header[1] > sizeof values || !readAll(values, header[1]))
            return 0;
        bool answered = false;
        // Only Render and Text are served here. Any other kind, a second Open included, gets a
        // Failed answer and the loop goes on.
        switch (static_cast<TPdfFrameKind>(header[0])) {
        case TPdfFrameKind::Render:
            answered = answerRender(document, values);
            break;
        case TPdfFrameKind::Text:
            answered = answerText(document, values[0]);
            break;
        default:
            answered = replyFailed("the helper was asked for something it does not do");
            break;
        }
        // A failed write means the program has gone, so the helper ends.
        if (!answered)
            return 0;
    }
}

} // namespace

int main(int argc, char** argv)
{
    guardProcess();
    // With SIGPIPE ignored, a write to a closed socket returns an error instead of killing the
    // process.
    signal(SIGPIPE, SIG_IGN);
    struct stat info {};
    // Without both descriptors, the helper was not started by the program; it says so on stderr
    // and exits with 2.
    if (fstat(kDocumentFd, &info) != 0 || fstat(kSocketFd, &info) != 0) {
        static const char usage[] = "morvel-pdf draws PDF documents for Morvel and is started by it alone.\n";
        [[maybe_unused]] const ssize_t written = ::write(2, usage, sizeof usage - 1);
        return 2;
    }
    QGuiApplication application(argc, argv);

    uint32_t header[2];
    // The first frame must be an Open request. Anything else, or a closed socket, ends the helper
    // quietly.
    if (!readAll(header, sizeof header) || static_cast<TPdfFrameKind>(header[0]) != TPdfFrameKind::Open)
        return 0;
    // The check above left the socket's status in info, so the document's size is read again. An
    // empty file counts as unreadable.
    fstat(kDocumentFd, &info);
    const std::size_t size = static_cast<std::size_t>(info.st_size);
    void* mapped = size > 0 ? mmap(nullptr, size, PROT_READ, MAP_SHARED, kDocumentFd, 0) : MAP_FAILED;
    ::close(kDocumentFd);
    if (mapped == MAP_FAILED) {
        replyFailed("the document could not be read");
        return 1;
    }
    // The bytes are not copied: they point into the mapping, which stays in place until the
    // process ends.
    QByteArray bytes = QByteArray::fromRawData(static_cast<const char*>(mapped), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    if (!load(document, buffer)) {
        // The reader tried the empty password: such a document opens, and
        // this one asks for a password the program does not have.
        if (document.error() == QPdfDocument::Error::IncorrectPassword)
            reply(TPdfFrameKind::Locked, nullptr, 0);
        else
            replyFailed("the document is no PDF that can be read");
        return 1;
    }
    // After the Opened answer, requests are served until the socket closes or a write fails.
    if (!answerOpen(document))
        return 0;
    return serve(document);
}
