// A user may preload another memory allocator. Its blocks are not the ones
// the program's wiping release knows: the program starts under each, shows
// an encrypted file, says once that freed memory is not wiped, and ends as
// File > Exit ends it. Real processes under the real libraries.

#include "tests/app/instance_fixture.h"

#include <fcntl.h>
#include <gnu/libc-version.h>
#include <dlfcn.h>
#include <unistd.h>

namespace morvel::test {
namespace {

constexpr const char* kShownText = "shown under another allocator";
constexpr const char* kNote = "freed memory is not wiped";

struct TAllocator {
    const char* name;
    const char* library; // in the C library's folder; none: the C library's own
    const char* setting; // a variable it needs, or none
};

const TAllocator kAllocators[] = {
    {"None", nullptr, nullptr}, // the C library's own: wiped, so nothing to say
    {"Checking", "libc_malloc_debug.so.0", "MALLOC_CHECK_=3"},
    {"Jemalloc", "libjemalloc.so.2", nullptr},
    {"Tcmalloc", "libtcmalloc.so.4", nullptr},
    {"TcmallocMinimal", "libtcmalloc_minimal.so.4", nullptr},
    {"Mimalloc", "libmimalloc.so.2", nullptr},
};

void PrintTo(const TAllocator& allocator, std::ostream* out)
{
    *out << allocator.name;
}

// Where the system keeps its libraries, whatever the architecture.
fs::path libraryFolder()
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<const void*>(&::gnu_get_libc_version), &info) == 0 || info.dli_fname == nullptr)
        return {};
    return fs::path(info.dli_fname).parent_path();
}

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

class PreloadedAllocators : public Instances, public ::testing::WithParamInterface<TAllocator> {};

TEST_P(PreloadedAllocators, StartShowsAFileAndEnds)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer brings its own allocator and must be loaded first";
#endif
    const TAllocator& allocator = GetParam();
    std::vector<std::string> variables = {"MORVEL_END_ON_INPUT"};
    if (allocator.library != nullptr) {
        const fs::path library = libraryFolder() / allocator.library;
        if (!fs::exists(library))
            GTEST_SKIP() << library << " is not installed";
        variables.push_back("LD_PRELOAD=" + library.string());
    }
    if (allocator.setting != nullptr)
        variables.push_back(allocator.setting);
    std::vector<const char*> hooks;
    for (const std::string& variable : variables)
        hooks.push_back(variable.c_str());

    writeFile(dir / "files/shown.txt", std::string(kShownText) + "\n");
    libraryCoding(dir / "files/shown.txt", dir / "files/shown.cxt");
    writeSettings(0); // no lingering after the exit
    QWidget owner;
    std::unique_ptr<TShareMap> map = publishPassword(owner);
    const std::string errorFile = dir / "errors.txt";
    auto shown = start({QString::fromStdString(dir / "files/shown.cxt")}, hooks, {}, [&errorFile] {
        const int errors = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(errors, STDERR_FILENO);
        ::close(errors);
    });
    ASSERT_TRUE(shown->WaitForOutput("visible=1\n")) << shown->Output() << readFile(errorFile);
    EXPECT_NE(shown->Output().find(std::string("pane=text\nline=") + kShownText + "\n"), std::string::npos)
        << shown->Output();
    map.reset(); // the instance is the last one and ends with the exit
    shown->Write("quit\n");
    EXPECT_EQ(shown->WaitForExit(), 0) << readFile(errorFile);
    EXPECT_EQ(occurrences(readFile(errorFile), kNote), allocator.library != nullptr ? 1u : 0u) << readFile(errorFile);
}

INSTANTIATE_TEST_SUITE_P(Allocators, PreloadedAllocators, ::testing::ValuesIn(kAllocators),
                         [](const ::testing::TestParamInfo<TAllocator>& info) { return info.param.name; });

} // namespace
} // namespace morvel::test
