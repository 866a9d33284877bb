// A PDF is opened and drawn by a helper process that lives only while the
// document is shown: a document that hangs the PDF library ends the helper,
// not the window, and a document it cannot open says so.
#include "app/window/pdf_pane.h"
#include "tests/app/view_fixture.h"
#include "tests/common/pdf_objects.h"

#include <QCoreApplication>
#include <QProcess>
#include <QScrollBar>
#include <QThread>

#include <signal.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace morvel::test {
namespace {

using TPane = TForm1::TPane;

// A page tree whose node is its own kid: the PDF library loops on it.
std::string loopingPageTree()
{
    return PdfOfObjects({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [2 0 R 3 0 R] /Count 2 >>",
                         "<< /Type /Pages /Kids [2 0 R] /Count 1 /Parent 2 0 R >>"});
}

// Plain encrypted by the standard security handler as the command-line PDF
// tool does it: a user password (empty: anyone may open it), an owner
// password and the key length with its options.
void encryptPdf(const std::string& plain, const std::string& out, const QString& user, const QStringList& key)
{
    QProcess qpdf;
    // Older ciphers are still met in PDFs that users have.
    const QStringList arguments = QStringList{"--allow-weak-crypto", "--encrypt", user, "owner"} + key +
                                  QStringList{"--", QString::fromStdString(plain), QString::fromStdString(out)};
    qpdf.start(QStringLiteral("qpdf"), arguments);
    ASSERT_TRUE(qpdf.waitForFinished(30000))
        << "qpdf is missing (a test package): " << qpdf.errorString().toStdString();
    ASSERT_EQ(qpdf.exitCode(), 0) << qpdf.readAllStandardError().toStdString();
}

bool processAlive(pid_t pid)
{
    return pid > 0 && ::kill(pid, 0) == 0;
}

std::string limitsOf(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/limits");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Pixels of Shown that stand out from its background (its corner) as text
// does: far apart in lightness.
int standingOut(const QImage& shown)
{
    const int background = QColor(shown.pixel(0, 0)).lightness();
    int count = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            count += std::abs(QColor(shown.pixel(x, y)).lightness() - background) > 96 ? 1 : 0;
    return count;
}

using PdfHelper = ViewFixture;

TEST_F(PdfHelper, LivesOnlyWhileItsDocumentIsShownAndDumpsNoCore)
{
    form->SetCurrentPassword(kPassword);
    form->ViewFile(enc("doc.cdf"));
    ASSERT_TRUE(form->Pdf1()->WaitSettled(kPdfWaitMs));
    ASSERT_EQ(form->Pdf1()->State(), TPdfState::Ready);
    const pid_t helper = form->Pdf1()->Helper().HelperPid();
    ASSERT_TRUE(processAlive(helper));
    EXPECT_NE(helper, ::getpid());
    EXPECT_NE(limitsOf(helper).find("Max core file size        0"), std::string::npos) << limitsOf(helper);

    form->ViewFile(enc("a.cxt"));
    EXPECT_FALSE(processAlive(helper)) << "the helper and all it held went with the document";
    EXPECT_EQ(form->Pdf1()->Helper().HelperPid(), 0);
}

TEST_F(PdfHelper, AHangingDocumentEndsTheHelperWithinTheLimitNotTheWindow)
{
    writeFile(plain("loop.pdf"), loopingPageTree());
    form->Pdf1()->Helper().SetTimeLimit(1000);
    form->ViewFile(plain("loop.pdf"));
    // The window has its events back while the helper is still at it.
    EXPECT_EQ(form->Pdf1()->State(), TPdfState::Loading);
    const pid_t helper = form->Pdf1()->Helper().HelperPid();
    ASSERT_TRUE(form->Pdf1()->WaitSettled(kPdfWaitMs));
    EXPECT_EQ(form->Pdf1()->State(), TPdfState::Failed);
    EXPECT_FALSE(processAlive(helper));
    EXPECT_EQ(form->ShownPane(), TPane::Pdf);
}

TEST_F(PdfHelper, ADocumentItCannotOpenIsSaidSo)
{
    writeFile(plain("broken.pdf"), "%PDF-1.4\nnothing of a document follows\n");
    form->ViewFile(plain("broken.pdf"));
    ASSERT_TRUE(form->Pdf1()->WaitSettled(kPdfWaitMs));
    EXPECT_EQ(form->Pdf1()->State(), TPdfState::Failed);
    EXPECT_FALSE(form->Pdf1()->Helper().FailReason().isEmpty());
    EXPECT_EQ(form->Pdf1()->Helper().HelperPid(), 0);
}

// The pane says why, in text that stands out from its background, in the
// light colours of the default theme as in a dark one whose text colour is
// no good on it.
TEST_F(PdfHelper, ADocumentThatCannotBeShownSaysWhyReadably)
{
    writeFile(plain("broken.pdf"), "%PDF-1.4\nnothing of a document follows\n");
    writeFile(plain("loop.pdf"), loopingPageTree());
    ASSERT_NO_FATAL_FAILURE(encryptPdf(plain("doc.pdf"), plain("locked.pdf"), "user", {"256"}));
    encrypt(plain("locked.pdf"), enc("locked.cdf"));
    TPdfPane* pane = form->Pdf1();
    const QPalette light = pane->viewport()->palette();
    QPalette dark = light;
    dark.setColor(QPalette::Base, QColor(20, 20, 20));
    dark.setColor(QPalette::Text, QColor(40, 40, 40));
    const auto killHelper = [pane] {
        ASSERT_TRUE(pane->WaitSettled(kPdfWaitMs));
        ASSERT_EQ(pane->State(), TPdfState::Ready);
        ::kill(pane->Helper().HelperPid(), SIGKILL);
    };
    struct Case {
        const char* why;
        std::string file;
        std::function<void()> then;
        TPdfFailure failure;
        QString said; // what the pane says of it
    };
    const QString damaged = PdfFailureText(TPdfFailure::Damaged);
    const std::vector<Case> cases = {
        {"a damaged file", plain("broken.pdf"), {}, TPdfFailure::Damaged, damaged},
        {"a helper killed while it shows the document", enc("doc.cdf"), killHelper, TPdfFailure::HelperEnded,
         PdfFailureText(TPdfFailure::HelperEnded)},
        {"a document that hangs the helper",
         plain("loop.pdf"),
         {},
         TPdfFailure::TooLong,
         PdfFailureText(TPdfFailure::TooLong)},
        {"an encrypted file whose PDF asks for a password of its own",
         enc("locked.cdf"),
         {},
         TPdfFailure::OwnPassword,
         "This PDF is protected by a password of its own."},
    };
    form->SetCurrentPassword(kPassword);
    pane->Helper().SetTimeLimit(1000);
    for (const QPalette& palette : {light, dark}) {
        for (const Case& c : cases) {
            pane->viewport()->setPalette(palette);
            form->ViewFile(c.file);
            if (c.then)
                c.then();
            const QDeadlineTimer limit(kPdfWaitMs);
            while (pane->State() != TPdfState::Failed && !limit.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            ASSERT_EQ(pane->State(), TPdfState::Failed) << c.why;
            EXPECT_EQ(form->ShownPane(), TPane::Pdf) << c.why;
            EXPECT_EQ(pane->Helper().Failure(), c.failure) << c.why;
            EXPECT_TRUE(pane->Message().contains(c.said)) << c.why << ": " << pane->Message().toStdString();
            EXPECT_EQ(pane->Message().contains(damaged), c.failure == TPdfFailure::Damaged) << c.why;
            const QImage shown = pane->viewport()->grab().toImage();
            EXPECT_GT(standingOut(shown), 100) << c.why << " on " << palette.color(QPalette::Base).name().toStdString();
        }
    }
}

// A password of the PDF's own, whatever its cipher, is no damage; one that
// only guards the owner's rights asks nothing of the reader, and the document
// shows.
// A helper that gives up on a document replies why and ends at once; the
// window, busy meanwhile, finds the reply and the end together and tells
// the reply, not the end.
TEST_F(PdfHelper, TheLastReplyOfAHelperThatEndedIsTold)
{
    writeFile(plain("broken.pdf"), "%PDF-1.4\nnothing of a document follows\n");
    ASSERT_NO_FATAL_FAILURE(encryptPdf(plain("doc.pdf"), plain("locked.pdf"), "user", {"256"}));
    const std::pair<std::string, TPdfFailure> cases[] = {
        {plain("broken.pdf"), TPdfFailure::Damaged},
        {plain("locked.pdf"), TPdfFailure::OwnPassword},
    };
    for (const auto& [file, failure] : cases) {
        SCOPED_TRACE(file);
        form->ViewFile(file);
        const pid_t helper = form->Pdf1()->Helper().HelperPid();
        ASSERT_GT(helper, 0);
        // The window takes no events until the helper has ended (a zombie
        // until it is reaped).
        const QDeadlineTimer limit(kPdfWaitMs);
        const auto ended = [helper] {
            std::ifstream stat("/proc/" + std::to_string(helper) + "/stat");
            std::string pid, name, state;
            stat >> pid >> name >> state;
            return state == "Z" || !stat;
        };
        while (!ended() && !limit.hasExpired())
            QThread::msleep(5);
        ASSERT_TRUE(ended());
        ASSERT_TRUE(form->Pdf1()->WaitSettled(kPdfWaitMs));
        EXPECT_EQ(form->Pdf1()->State(), TPdfState::Failed);
        EXPECT_EQ(form->Pdf1()->Helper().Failure(), failure);
        form->ViewFile(plain("a.txt"));
    }
}

TEST_F(PdfHelper, APasswordOfThePdfsOwnIsToldApartFromDamage)
{
    struct Case {
        const char* why;
        QString user;
        QStringList key;
        TPdfState state;
        TPdfFailure failure;
    };
    const std::vector<Case> cases = {
        {"AES-256", "user", {"256"}, TPdfState::Failed, TPdfFailure::OwnPassword},
        {"AES-128", "user", {"128", "--use-aes=y"}, TPdfState::Failed, TPdfFailure::OwnPassword},
        {"RC4 of 40 bits", "user", {"40"}, TPdfState::Failed, TPdfFailure::OwnPassword},
        {"an owner password alone", "", {"256"}, TPdfState::Ready, TPdfFailure::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_NO_FATAL_FAILURE(encryptPdf(plain("doc.pdf"), plain("locked.pdf"), c.user, c.key));
        form->ViewFile(plain("locked.pdf"));
        ASSERT_TRUE(form->Pdf1()->WaitSettled(kPdfWaitMs));
        EXPECT_EQ(form->Pdf1()->State(), c.state);
        EXPECT_EQ(form->Pdf1()->Helper().Failure(), c.failure);
        form->ViewFile(plain("a.txt"));
    }
}

TEST_F(PdfHelper, DrawsThePagesInViewAndScrollsThroughAll)
{
    // Two pages, each taller than the pane.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        painter.fillRect(QRect(0, 0, 100000, 100000), Qt::black);
        writer.newPage();
        painter.drawText(100, 100, QStringLiteral("second page"));
    }
    writeFile(plain("two.pdf"), bytes.toStdString());
    form->ViewFile(plain("two.pdf"));
    TPdfPane* pane = form->Pdf1();
    ASSERT_TRUE(pane->WaitSettled(kPdfWaitMs));
    ASSERT_EQ(pane->PageCount(), 2);
    EXPECT_TRUE(pane->PageText(1, kPdfWaitMs).contains("second page"));
    QScrollBar* bar = pane->verticalScrollBar();
    // Two A4 pages at the screen's resolution are over 2000 pixels tall.
    EXPECT_GT(bar->maximum() + bar->pageStep(), 2 * 297 * pane->logicalDpiY() / 25.4 - 2);
    // The top of the first page is drawn black, as the document has it.
    const QImage shown = pane->viewport()->grab().toImage();
    const QPoint inside(shown.width() / 2, shown.height() / 3);
    EXPECT_EQ(QColor(shown.pixel(inside)), QColor(Qt::black));
    bar->setValue(bar->maximum());
    ASSERT_TRUE(pane->WaitSettled(kPdfWaitMs));
    EXPECT_NE(QColor(pane->viewport()->grab().toImage().pixel(inside)), QColor(Qt::black));
}

} // namespace
} // namespace morvel::test
