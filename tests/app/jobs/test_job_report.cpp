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

} // namespace
} // namespace morvel::test
