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

std::string readAll(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class JobRunner : public ::testing::Test {
protected:
    ScratchFolder dir;
    TJobRunner runner;
    TSessionKeys keys{"Message Digest 4", "Blowfish", SecureBuffer(std::string_view("secret"))};

    // The plain text of Coded, decrypted on this thread with the keys.
    std::string decrypted(const std::string& coded)
    {
        THashManager hashes;
        TCipherManager ciphers;
        ciphers.SetHashManager(&hashes);
        hashes.SetAlgorithm(keys.HashName);
        ciphers.SetAlgorithm(keys.CipherName);
        ciphers.InitKey(keys.Password.view());
        const std::string out = dir / "check.out";
        ciphers.DecodeFileTo(coded, out);
        std::string text = readAll(out);
        fs::remove(out);
        return text;
    }

    void write(const std::string& name, const std::string& text)
    {
        fs::create_directories(fs::path(name).parent_path());
        std::ofstream(name, std::ios::binary) << text;
    }
};

TEST_F(JobRunner, CodesATreeOnAWorkerAndReportsHere)
{
    write(dir / "data/a.txt", std::string(100000, 'a'));
    write(dir / "data/sub/b.txt", "bee");
    std::vector<std::string> captions;
    std::vector<int> progress;
    bool allHere = true;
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
    EXPECT_EQ(decrypted(dir / "out/data/a.cxt"), std::string(100000, 'a'));
    EXPECT_EQ(decrypted(dir / "out/data/sub/b.cxt"), "bee");
    EXPECT_FALSE(captions.empty());
    ASSERT_FALSE(progress.empty());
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
        write(dir / "x.cxt", "the user's own");
        std::vector<std::string> questions;
        bool asked = false;
        const QMetaObject::Connection link =
            QObject::connect(&runner, &TJobRunner::ReplaceQuestion, &runner, [&](const QByteArray& target) {
                asked = QThread::currentThread() == qApp->thread();
                questions.push_back(target.toStdString());
                // Untouched while the worker waits.
                EXPECT_EQ(readAll(dir / "x.cxt"), "the user's own") << c.why;
                runner.Answer(c.answer);
            });
        EXPECT_EQ(!runner.Run(keys, dir / "x.txt", dir.path() + "/", true).Cancelled(), c.result) << c.why;
        QObject::disconnect(link);
        EXPECT_TRUE(asked) << c.why;
        EXPECT_EQ(questions, std::vector<std::string>{dir / "x.cxt"}) << c.why;
        if (c.replaced)
            EXPECT_EQ(decrypted(dir / "x.cxt"), "new words") << c.why;
        else
            EXPECT_EQ(readAll(dir / "x.cxt"), "the user's own") << c.why;
    }
}

TEST_F(JobRunner, WithoutAnAnswererExistingTargetsAreSkipped)
{
    write(dir / "x.txt", "new words");
    write(dir / "x.cxt", "the user's own");
    const TJobReport report = runner.Run(keys, dir / "x.txt", dir.path() + "/", true);
    EXPECT_FALSE(report.Ok());
    EXPECT_EQ(report.Counts(), "0 written, 1 skipped, 0 failed");
    EXPECT_EQ(readAll(dir / "x.cxt"), "the user's own");
}

TEST_F(JobRunner, CancelAbandonsTheFileBeingCoded)
{
    write(dir / "big.txt", std::string(4 << 20, 'b'));
    fs::create_directories(dir / "out");
    const QMetaObject::Connection link =
        QObject::connect(&runner, &TJobRunner::Progress, &runner, [this](int permille) {
            if (permille > 0)
                runner.Cancel();
        });
    EXPECT_TRUE(runner.Run(keys, dir / "big.txt", dir / "out/", true).Cancelled());
    QObject::disconnect(link);
    EXPECT_FALSE(fs::exists(dir / "out/big.cxt"));
    EXPECT_TRUE(fs::is_empty(dir / "out"));
    EXPECT_EQ(readAll(dir / "big.txt").size(), std::size_t{4 << 20}) << "the source is never changed";

    // The runner takes the next job.
    write(dir / "small.txt", "small");
    EXPECT_TRUE(runner.Run(keys, dir / "small.txt", dir / "out/", true).Ok());
    EXPECT_EQ(decrypted(dir / "out/small.cxt"), "small");
}

TEST_F(JobRunner, CancelAnswersAWaitingQuestion)
{
    write(dir / "x.txt", "new words");
    write(dir / "x.cxt", "the user's own");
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
    EXPECT_TRUE(runner.Run(keys, dir / "x.txt", dir.path() + "/", true).Cancelled());
    EXPECT_EQ(readAll(dir / "x.cxt"), "the user's own");
    // A main loop run to its end lets event loops run again.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
}

TEST_F(JobRunner, AFileThatCannotBeReadIsReportedWithItsReason)
{
    const TJobReport report = runner.Run(keys, dir / "missing.txt", dir / "out/", true);
    EXPECT_FALSE(runner.Running());
    ASSERT_EQ(report.SkippedFiles().size(), 1u);
    EXPECT_EQ(report.SkippedFiles()[0].Name, dir / "missing.txt");
    EXPECT_EQ(report.SkippedFiles()[0].Reason, "No such file or directory");
    fs::create_directories(dir / "out");
    write(dir / "ok.txt", "fine");
    EXPECT_TRUE(runner.Run(keys, dir / "ok.txt", dir / "out/", true).Ok());
}

} // namespace
} // namespace morvel::test
