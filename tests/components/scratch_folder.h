#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace morvel::test {

// A memory file system: the only place the shared block's folder may be.
inline constexpr const char* kMemoryFolder = "/dev/shm";

// A fresh folder under the system's temporary folder (or under Base),
// removed with its contents when the test ends. path() has no trailing '/'.
class ScratchFolder {
public:
    ScratchFolder() : ScratchFolder(std::filesystem::temp_directory_path().string()) {}
    explicit ScratchFolder(const std::string& base)
    {
        std::string pattern = base + "/morvel-components-XXXXXX";
        if (!mkdtemp(pattern.data()))
            ADD_FAILURE() << "cannot create a scratch folder";
        path_ = pattern;
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// A runtime folder of a test's own on the memory file system, reached
// through Link (a name in the test's scratch folder), so that the test's
// shared block and sockets are its own.
class MemoryRuntimeFolder {
public:
    explicit MemoryRuntimeFolder(const std::string& link)
    {
        std::error_code error;
        std::filesystem::create_directory_symlink(folder_.path(), link, error);
        if (error)
            ADD_FAILURE() << "cannot link " << link << ": " << error.message();
    }

    const std::string& path() const { return folder_.path(); }

private:
    ScratchFolder folder_{kMemoryFolder};
};

// XDG_RUNTIME_DIR names Folder (private to the user, as the program wants
// it) for as long as this lives, so that this process joins the test's own
// shared block; the value before comes back after.
class RuntimeFolderInUse {
public:
    explicit RuntimeFolderInUse(const std::string& folder)
    {
        std::filesystem::create_directories(folder);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
        if (const char* before = std::getenv("XDG_RUNTIME_DIR"))
            before_ = before;
        ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    }
    RuntimeFolderInUse(const RuntimeFolderInUse&) = delete;
    RuntimeFolderInUse& operator=(const RuntimeFolderInUse&) = delete;
    ~RuntimeFolderInUse()
    {
        if (before_)
            ::setenv("XDG_RUNTIME_DIR", before_->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }

private:
    std::optional<std::string> before_;
};

inline void writeFile(const std::string& name, const std::string& content)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << content;
    ASSERT_TRUE(out.good()) << name;
}

inline std::string readFile(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace morvel::test
