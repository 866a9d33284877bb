#pragma once
// A PDF is opened, drawn and read by a helper process of its own (the
// program "morvel-pdf" beside this one), never in this process: the PDF
// library keeps what it frees, and a damaged page tree can make it loop.
// The helper gets the decrypted bytes in a sealed memory file, never a named
// one, answers one request at a time, and is ended when its document goes,
// when this object goes, or when a request takes longer than the limit;
// everything it held goes with it.

#include "crypto/secure_buffer.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QTimer>

#include <sys/types.h>

#include <deque>
#include <memory>

class QSocketNotifier;

namespace morvel {

enum class TPdfState { Null, Loading, Ready, Failed };

// Why a document could not be shown, as the user is told.
enum class TPdfFailure { None, Damaged, OwnPassword, HelperEnded, TooLong, HelperMissing, HelperNotStarted, Garbled };

// The reason in the user's words ("the file is damaged or is no PDF").
QString PdfFailureText(TPdfFailure failure);

class TPdfHelperProcess : public QObject {
    Q_OBJECT
public:
    // How long the helper may take to open a document or answer a request.
    static constexpr int kDefaultTimeLimitMs = 5000;

    explicit TPdfHelperProcess(QObject* parent = nullptr);
    ~TPdfHelperProcess() override;

    // Starts a helper for the document Bytes hold; they are copied into the
    // helper's memory file and may go as soon as this returns. Failed follows
    // when no helper can start.
    void Open(const SecureBuffer& bytes);
    // Ends the helper; the state is Null again.
    void Close();

    TPdfState State() const { return state_; }
    // The pages' sizes in points, once Ready.
    const QList<QSizeF>& PageSizes() const { return pageSizes_; }
    TPdfFailure Failure() const { return failure_; }
    // The reason in the user's words, with what more is known.
    QString FailReason() const { return failReason_; }

    // Asks for Page drawn at Size (answered by PageRendered) or for its text
    // (answered by PageTextRead); ignored unless Ready.
    void RequestPage(int page, QSize size);
    void RequestText(int page);
    // Whether a page request is under way.
    bool Busy() const { return !requests_.empty(); }

    void SetTimeLimit(int ms) { timeLimitMs_ = ms; }
    // The helper's process id while one runs, else 0.
    pid_t HelperPid() const { return pid_; }

signals:
    void Opened();
    void PageRendered(int page, const QImage& image);
    void PageTextRead(int page, const QString& text);
    // The helper could not open the document, broke off, or took too long.
    void Failed(const QString& reason);

private:
    struct Request {
        int kind;
        int page;
        QSize size;
    };
    bool start(const SecureBuffer& bytes);
    void send(const Request& request);
    void readReplies();
    void handleFrame(int kind, const SecureBuffer& payload);
    void fail(TPdfFailure failure, const QString& detail = {});
    void endHelper();
    void nextRequest();

    TPdfState state_ = TPdfState::Null;
    QList<QSizeF> pageSizes_;
    TPdfFailure failure_ = TPdfFailure::None;
    QString failReason_;
    pid_t pid_ = 0;
    int socket_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    SecureBuffer pending_;
    std::deque<Request> requests_; // the front one is with the helper
    QTimer limit_;
    int timeLimitMs_ = kDefaultTimeLimitMs;
};

} // namespace morvel
