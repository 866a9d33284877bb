// The real program given pictures of a few kilobytes that claim far more
// than their bytes: an animation of one-pixel frames on a logical screen of
// 268 megapixels, whose drawing takes several pictures of the screen's size,
// and a JPEG of more scans than a reader takes. Plain and encrypted, each is
// refused with what it is and why, and the program's memory never grows
// towards what the picture claims.

#include "imaging/limited_image_reader.h"
#include "tests/app/instance_fixture.h"
#include "tests/common/hostile_gifs.h"
#include "tests/common/test_pictures.h"

#include <sys/resource.h>

#include <fstream>

namespace morvel::test {
namespace {

// g++ says so by a macro; clang by a feature (which Qt's headers define as 0
// for every compiler that lacks it, so the macro is asked first).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

// The most the process Pid held resident so far, in bytes; -1 unknown.
long long peakResidentBytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:"))
            return std::stoll(line.substr(6)) * 1024;
    return -1;
}

using PictureBounds = Instances;

TEST_F(PictureBounds, APictureThatClaimsMoreThanItsBoundIsRefusedWithWhyBeforeItTakesTheMemory)
{
    // Far below the gigabytes of the faults, far above what a start takes;
    // under the sanitizer, which reserves terabytes, the peak alone tells.
    const std::function<void()> bounded = kAddressSanitizer ? std::function<void()>() : [] {
        constexpr rlim_t kBytes = rlim_t(3) << 30;
        const rlimit limit{kBytes, kBytes};
        ::setrlimit(RLIMIT_AS, &limit);
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* encryptedName; // the same encrypted
        std::string said;
    };
    const Case cases[] = {
        {"screen.gif", AnimationOnAScreen(16384, 16384, 50), "screen.cif",
         "message=screen.gif is 16384 \u00D7 16384 pixels, an animation of 50 frames which would take "},
        {"scans.jpg", testing::JpegWithScans(testing::ProgressiveJpeg(), kMaxJpegScans + 1), "scans.cpg",
         "message=scans.jpg is not shown: JPEG picture of 1001 scans is past the limit of 1000 scans\n"},
    };
    writeSettings(0); // no lingering with the password after each
    for (const Case& c : cases) {
        const std::string plain = dir / (std::string("files/") + c.name);
        writeFile(plain, c.bytes.toStdString());
        const std::string encrypted = dir / (std::string("files/") + c.encryptedName);
        libraryCoding(plain, encrypted);
        for (const std::string& file : {plain, encrypted}) {
            SCOPED_TRACE(file);
            auto shown =
                start({QString::fromStdString(file)},
                      {"MORVEL_END_ON_INPUT", "MORVEL_PRINT_MESSAGES", "MORVEL_PASSWORD_ANSWERS=secret"}, {}, bounded);
            EXPECT_TRUE(shown->WaitForOutput("visible=1\n")) << shown->Output();
            const long long peak = peakResidentBytes(shown->Pid());
            shown->Write("quit\n");
            EXPECT_EQ(shown->WaitForExit(), 0) << shown->Output();
            EXPECT_NE(shown->Output().find(c.said), std::string::npos) << shown->Output();
            EXPECT_GT(peak, 0);
            EXPECT_LT(peak, MaxReadingBytes) << "peak " << (peak >> 20) << " MB";
            std::printf("%s: peak %lld MB\n", file.c_str(), peak >> 20);
        }
    }
}

} // namespace
} // namespace morvel::test
