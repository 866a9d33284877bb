// The end of a job in words: counts, the first failure's reason for a
// caption, every file left out for a message or a reply.

#include "app/jobs/job_report.h"

#include <gtest/gtest.h>

namespace morvel::test {
namespace {

TEST(JobReport, SaysWhatBecameOfTheFilesFirstFailureFirst)
{
    TJobReport report;
    report.Written("/o/a.cxt");
    EXPECT_TRUE(report.Ok());
    EXPECT_EQ(report.Summary(true), "encryption: 1 written, 0 skipped, 0 failed");

    report.Skipped("/o/b.cxt", kKeptTarget);
    EXPECT_FALSE(report.Ok());
    EXPECT_FALSE(report.Unexpected()) << "the user chose to keep it";
    EXPECT_EQ(report.Summary(false),
              "decryption: 1 written, 1 skipped, 0 failed (skipped /o/b.cxt: exists and was kept)");

    report.Skipped("/i/sub", "Permission denied");
    report.Failed("/i/c.txt", "No space left on device");
    report.Failed("/i/d.txt", "second failure");
    EXPECT_TRUE(report.Unexpected());
    EXPECT_EQ(report.Summary(true),
              "encryption: 1 written, 2 skipped, 2 failed (failed /i/c.txt: No space left on device)");
    EXPECT_EQ(report.Details(true, 3), "encryption: 1 written, 2 skipped, 2 failed\n"
                                       "failed /i/c.txt: No space left on device\n"
                                       "failed /i/d.txt: second failure\n"
                                       "skipped /o/b.cxt: exists and was kept\n"
                                       "and 1 more");

    TJobReport cancelled;
    cancelled.Cancel();
    EXPECT_FALSE(cancelled.Ok());
    EXPECT_EQ(cancelled.Summary(true), "encryption cancelled: 0 written, 0 skipped, 0 failed");
}

// A file written in doubt counts as written; the lists name it with its
// reason, after the failures and before the skips.
TEST(JobReport, AFileWrittenInDoubtIsCountedAndListed)
{
    TJobReport report;
    report.Written("/o/a.txt");
    report.WrittenWithDoubt("/o/b.pdf", "written, but it does not look like a PDF");
    EXPECT_TRUE(report.AllWritten());
    EXPECT_FALSE(report.Ok());
    EXPECT_TRUE(report.Unexpected());
    EXPECT_EQ(report.Summary(false), "decryption: 2 written, 0 skipped, 0 failed (/o/b.pdf: written, but it does not "
                                     "look like a PDF)");

    report.Skipped("/o/c.txt", kKeptTarget);
    report.Failed("/i/d.cxt", "No space left on device");
    EXPECT_FALSE(report.AllWritten());
    EXPECT_EQ(report.Details(false, 5), "decryption: 2 written, 1 skipped, 1 failed\n"
                                        "failed /i/d.cxt: No space left on device\n"
                                        "/o/b.pdf: written, but it does not look like a PDF\n"
                                        "skipped /o/c.txt: exists and was kept");
}

// Files that fail their check under a password nothing proved are most
// likely noise of a typo: the heading says so, in the caption and the
// message; a proven password leaves the doubt to each file.
TEST(JobReport, AFailedCheckUnderAPasswordNothingProvedSaysItMayBeWrong)
{
    const std::string doubt = "written, but it does not look like a text: damaged, misnamed or of another password?";
    for (const bool proven : {false, true}) {
        SCOPED_TRACE(proven ? "proven" : "nothing proved it");
        TJobReport report;
        if (proven)
            report.ProvePassword();
        report.FailKindCheck();
        report.WrittenWithDoubt("/o/a.txt", doubt);
        report.Skipped("/o/b.txt", "exists and was kept: the decrypted file does not look like a text");
        const std::string heading = std::string("decryption: 1 written, 1 skipped, 0 failed") +
                                    (proven ? "" : "; wrong password or algorithm?");
        EXPECT_EQ(report.Summary(false), heading + " (/o/a.txt: " + doubt + ")");
        EXPECT_EQ(report.Details(false, 1), heading + "\n/o/a.txt: " + doubt + "\nand 1 more");

        TJobReport whole;
        whole.Add(report);
        EXPECT_EQ(whole.Summary(false), report.Summary(false)) << "a job over several pieces says it too";
    }
}

} // namespace
} // namespace morvel::test
