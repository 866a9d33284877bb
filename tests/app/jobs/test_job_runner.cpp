// Jobs coded on a worker thread: the questions reach this thread and the
// worker waits for their answers; Cancel abandons the file being coded.

#include "app/jobs/endecode_job.h"
#include "app/core/encrypted_names.h"
#include "app/jobs/job_runner.h"
#include "crypto/managers.h"
#include "tests/components/scratch_folder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <filesystem>
#include <fstream>

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

// Runs coding jobs through TJobRunner and checks what crosses threads: Run blocks until the worker
// is done and returns its TJobReport, while Caption, Progress and the replace, retype and
// unproven-password questions arrive as signals on the application's thread. Each question handler
// must reply with Answer, AnswerRetype or Cancel, and the worker leaves existing files untouched
// until it gets that reply. The fixture's keys encode on the worker, and decrypted reads results
// back on this thread with a separate manager pair. Later tests check that the runner takes a new
// job after a cancel, a skip or an application quit.
std::string readAll(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test gets a fresh scratch folder and runner, so connections made in one test never answer
// another's questions.
class JobRunner : public ::testing::Test {
protected:
    ScratchFolder dir;
    TJobRunner runner;
    // Hash name, cipher name and password; Confirmed stays false unless a test sets it, which
    // makes decryptions ask for a retype.
    TSessionKeys keys{"Message Digest 4", "Blowfish", SecureBuffer(std::string_view("secret"))};

    // The plain text of Coded, decrypted on this thread with the keys.
    std::string decrypted(const std::string& coded)
    {
        // The hash manager is attached before the algorithms and key are set, the same order the
        // fixture of the outputs test uses.
        THashManager hashes;
        TCipherManager ciphers;
        ciphers.SetHashManager(&hashes);
        hashes.SetAlgorithm(keys.HashName);
        ciphers.SetAlgorithm(keys.CipherName);
        ciphers.InitKey(keys.Password.view());
        // The plain text goes to a scratch file and is removed after reading, so a later
        // decryption never finds check.out already there.
        const std::string out = dir / "check.out";
        ciphers.DecodeFileTo(coded, out);
        std::string text = readAll(out);
        fs::remove(out);
        return text;
    }

    // Creates missing parent folders first, so nested names like data/sub/b.txt can be written in
    // one call.
    void write(const std::string& name, const std::string& text)
    {
        fs::create_directories(fs::path(name).parent_path());
        std::ofstream(name, std::ios::binary) << text;
    }
};

TEST_F(JobRunner, CodesATreeOnAWorkerAndReportsHere)
{
    // A 100000-byte file gives the worker time to send several Progress signals.
    write(dir / "data/a.txt", std::string(100000, 'a'));
    write(dir / "data/sub/b.txt", "bee");
    std::vector<std::string> captions;
    std::vector<int> progress;
    bool allHere = true;
    // allHere stays true only if every handler call ran on the application thread.
    const auto here = [&allHere] { allHere = allHere && QThread::currentThread() == qApp->thread(); };
    QObject::connect(&runner, &TJobRunner::Caption, &runner, [&](const QByteArray& caption) {
        here();
        captions.push_back(caption.toStdString());
    });
    QObject::connect(&runner, &TJobRunner::Progress, &runner, [&](int permille) {
        here();
        progress.push_back(permille);
    });
    const TJobReport report = runner.Run(keys, dir / "data", dir / "out/", true);
    ASSERT_TRUE(report.Ok()) << report.Details(true, 10);
    EXPECT_EQ(report.Counts(), "2 written, 0 skipped, 0 failed");
    EXPECT_FALSE(runner.Running());
    EXPECT_TRUE(allHere) << "signals are delivered on the thread that runs the job";
    // Each name keeps its folder under out/data and its .txt becomes .cxt.
    EXPECT_EQ(decrypted(dir / "out/data/a.cxt"), std::string(100000, 'a'));
    EXPECT_EQ(decrypted(dir / "out/data/sub/b.cxt"), "bee");
    EXPECT_FALSE(captions.empty());
    ASSERT_FALSE(progress.empty());
    // Progress permille may drop back to 0 at the end of the job, so a trailing zero is accepted
    // instead of a sorted sequence.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()) || progress.back() == 0);
    for (const int permille : progress)
        EXPECT_TRUE(permille >= 0 && permille <= 1000) << permille;
}

TEST_F(JobRunner, TheWorkerWaitsForTheAnswerToEachQuestion)
{
    struct Case {
        const char* why;
        TReplaceAnswer answer;
        bool result;
        bool replaced;
    };
    const std::vector<Case> cases = {
        {"replace", TReplaceAnswer::Replace, true, true}, {"replace all", TReplaceAnswer::ReplaceAll, true, true},
        {"skip", TReplaceAnswer::Skip, true, false},      {"skip all", TReplaceAnswer::SkipAll, true, false},
        {"cancel", TReplaceAnswer::Cancel, false, false},
    };
    write(dir / "x.txt", "new words");
    for (const Case& c : cases) {
        // Rewritten for every case, because the replacing cases overwrite it.
        write(dir / "x.cxt", "the user's own");
        std::vector<std::string> questions;
        bool asked = false;
        const QMetaObject::Connection link =
            QObject::connect(&runner, &TJobRunner::ReplaceQuestion, &runner, [&](const QByteArray& target) {
                asked = QThread::currentThread() == qApp->thread();
                questions.push_back(target.toStdString());
                // Untouched while the worker waits.
                EXPECT_EQ(readAll(dir / "x.cxt"), "the user's own") << c.why;
                // Answering inside the handler is what releases the waiting worker; Run only
                // returns after this.
                runner.Answer(c.answer);
            });
        // Cancel is the only answer that makes the report cancelled; both skip answers still count
        // as a finished job.
        EXPECT_EQ(!runner.Run(keys, dir / "x.txt", dir.path() + "/", true).Cancelled(), c.result) << c.why;
        // Without disconnecting, the next case's question would also reach this lambda and answer
        // twice with a stale answer.
        QObject::disconnect(link);
        EXPECT_TRUE(asked) << c.why;
        // One source yields exactly one question, naming the full path of the existing target.
        EXPECT_EQ(questions, std::vector<std::string>{dir / "x.cxt"}) << c.why;
        if (c.replaced)
            EXPECT_EQ(decrypted(dir / "x.cxt"), "new words") << c.why;
        else
            EXPECT_EQ(readAll(dir / "x.cxt"), "the user's own") << c.why;
    }
}

// The questions of a decryption's password reach this thread too, and the
// worker goes on as answered: the retype with the keys it was given, a
// password nothing proved to free names only.
TEST_F(JobRunner, ThePasswordQuestionsReachThisThreadAndTheWorkerWaits)
{
    write(dir / "plain/data.dat", "numbers");
    // The content does not match its .jpg name, so its decryption later fails the picture check
    // and raises the unproven-password question.
    write(dir / "plain/holiday.jpg", "RIFF\x24\x10\0\0WEBPVP8 a photo saved under another kind");
    fs::create_directories(dir / "enc");
    // Encryption names the outputs data.dat_mv and holiday.cpg, the names the decryptions below
    // use.
    ASSERT_TRUE(runner.Run(keys, {dir / "plain/data.dat", dir / "plain/holiday.jpg"}, dir / "enc/", true).Ok());
    // An existing target forces a replace question, answered ReplaceAll below; the retype question
    // comes before it.
    write(dir / "out/data.dat", "the user's own");

    std::vector<std::string> asked;
    QObject::connect(&runner, &TJobRunner::ReplaceQuestion, &runner,
                     [&](const QByteArray&) { runner.Answer(TReplaceAnswer::ReplaceAll); });
    QObject::connect(&runner, &TJobRunner::RetypeQuestion, &runner, [&](const QByteArray& file) {
        asked.push_back((QThread::currentThread() == qApp->thread() ? "here: retype " : "retype ") +
                        file.toStdString());
        EXPECT_EQ(readAll(dir / "out/data.dat"), "the user's own");
        // Answering true lets the worker go on with the keys it was given.
        runner.AnswerRetype(true);
    });
    QObject::connect(&runner, &TJobRunner::UnprovenQuestion, &runner,
                     [&](const QByteArray& reason, const QByteArray& file) {
                         asked.push_back((QThread::currentThread() == qApp->thread() ? "here: " : "") +
                                         file.toStdString() + ": " + reason.toStdString());
                         runner.Answer(TUnprovenAnswer::DecryptAnyway);
                     });
    // With keys.Confirmed still false, decrypting asks for the password to be retyped.
    const TJobReport retyped = runner.Run(keys, dir / "enc/data.dat_mv", dir / "out/", false);
    EXPECT_EQ(retyped.Counts(), "1 written, 0 skipped, 0 failed");
    EXPECT_EQ(readAll(dir / "out/data.dat"), "numbers");

    const TJobReport anyway = runner.Run(keys, dir / "enc/holiday.cpg", dir / "out/", false);
    EXPECT_EQ(anyway.Counts(), "1 written, 0 skipped, 0 failed");
    // DecryptAnyway writes the file, but the report records that nothing proved the password.
    EXPECT_TRUE(anyway.PasswordUnproven());
    EXPECT_EQ(readAll(dir / "out/holiday.jpg"), readAll(dir / "plain/holiday.jpg"));
    // Both questions were asked on this thread, the retype first; replace questions are not
    // recorded here.
    EXPECT_EQ(asked, (std::vector<std::string>{
                         "here: retype " + dir / "enc/data.dat_mv",
                         "here: " + dir / "enc/holiday.cpg" +
                             ": holiday.cpg does not decrypt to a picture: wrong password or algorithm?"}));

    keys.Confirmed = true; // typed twice or proven before: no retype
    write(dir / "out/data.dat", "the user's own");
    asked.clear();
    // The replace question is still answered, but with confirmed keys no retype is asked.
    EXPECT_EQ(runner.Run(keys, dir / "enc/data.dat_mv", dir / "out/", false).Counts(),
              "1 written, 0 skipped, 0 failed");
    EXPECT_TRUE(asked.empty());
}

TEST_F(JobRunner, WithoutAnAnswererExistingTargetsAreSkipped)
{
    write(dir / "x.txt", "new words");
    write(dir / "x.cxt", "the user's own");
    // No handler is connected to ReplaceQuestion, so the runner skips the existing target instead
    // of waiting.
    const TJobReport report = runner.Run(keys, dir / "x.txt", dir.path() + "/", true);
    EXPECT_FALSE(report.Ok());
    EXPECT_EQ(report.Counts(), "0 written, 1 skipped, 0 failed");
    EXPECT_EQ(readAll(dir / "x.cxt"), "the user's own");
}

TEST_F(JobRunner, CancelAbandonsTheFileBeingCoded)
{
    // A 4 MiB source makes Progress report above zero before the coding ends, so the cancel lands
    // mid-file.
    write(dir / "big.txt", std::string(4 << 20, 'b'));
    fs::create_directories(dir / "out");
    const QMetaObject::Connection link =
        QObject::connect(&runner, &TJobRunner::Progress, &runner, [this](int permille) {
            if (permille > 0)
                runner.Cancel();
        });
    EXPECT_TRUE(runner.Run(keys, dir / "big.txt", dir / "out/", true).Cancelled());
    QObject::disconnect(link);
    // The partly written output is removed, leaving the output folder empty.
    EXPECT_FALSE(fs::exists(dir / "out/big.cxt"));
    EXPECT_TRUE(fs::is_empty(dir / "out"));
    EXPECT_EQ(readAll(dir / "big.txt").size(), std::size_t{4 << 20}) << "the source is never changed";

    // The runner takes the next job.
    write(dir / "small.txt", "small");
    // After a cancel the same runner codes the next job normally.
    EXPECT_TRUE(runner.Run(keys, dir / "small.txt", dir / "out/", true).Ok());
    EXPECT_EQ(decrypted(dir / "out/small.cxt"), "small");
}

TEST_F(JobRunner, CancelAnswersAWaitingQuestion)
{
    write(dir / "x.txt", "new words");
    write(dir / "x.cxt", "the user's own");
    // Cancel doubles as the answer to the pending question, so the worker stops waiting and the
    // job ends cancelled.
    QObject::connect(&runner, &TJobRunner::ReplaceQuestion, &runner, [this](const QByteArray&) { runner.Cancel(); });
    EXPECT_TRUE(runner.Run(keys, dir / "x.txt", dir.path() + "/", true).Cancelled());
    EXPECT_EQ(readAll(dir / "x.cxt"), "the user's own");
}

TEST_F(JobRunner, TheApplicationQuittingEndsAJobWaitingForAnAnswer)
{
    write(dir / "x.txt", "new words");
    write(dir / "x.cxt", "the user's own");
    // Nobody answers; the application is told to quit instead.
    QObject::connect(&runner, &TJobRunner::ReplaceQuestion, &runner,
                     [](const QByteArray&) { QCoreApplication::exit(0); });
    // The quit request reaches the waiting job, which ends cancelled instead of blocking forever.
    EXPECT_TRUE(runner.Run(keys, dir / "x.txt", dir.path() + "/", true).Cancelled());
    EXPECT_EQ(readAll(dir / "x.cxt"), "the user's own");
    // A main loop run to its end lets event loops run again.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
}

TEST_F(JobRunner, AFileThatCannotBeReadIsReportedWithItsReason)
{
    // A missing source is reported as skipped with the system's error text, and the runner is no
    // longer running afterwards.
    const TJobReport report = runner.Run(keys, dir / "missing.txt", dir / "out/", true);
    EXPECT_FALSE(runner.Running());
    ASSERT_EQ(report.SkippedFiles().size(), 1u);
    EXPECT_EQ(report.SkippedFiles()[0].Name, dir / "missing.txt");
    EXPECT_EQ(report.SkippedFiles()[0].Reason, "No such file or directory");
    fs::create_directories(dir / "out");
    write(dir / "ok.txt", "fine");
    // The failed read does not stop the runner from taking the next job.
    EXPECT_TRUE(runner.Run(keys, dir / "ok.txt", dir / "out/", true).Ok());
}

} // namespace
} // namespace morvel::test
