/*
 * Reads and writes settings in an INI file through IniDocument, loading the whole file for each
 * call and writing it all back for each change. Reads treat an unreadable file as empty. Changes
 * go through loadForChange, which accepts only a missing file as empty, then edit the document and
 * save it. save writes a uniquely named temporary in the same folder, gives it the old mode, syncs
 * and closes it, and renames it over the target. Failures of a change raise EIniFileException
 * through fail.
 */
#include "components/base/ini_file.h"

#include "components/base/ini_document.h"
#include "components/base/system_utils.h"
#include "components/base/file_utils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>

namespace morvel {

namespace {

class FileHandle {
public:
    explicit FileHandle(int fd) : fd_(fd) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    // Returns close()'s own result: a delayed write error shows up here.
    bool close()
    {
        const int fd = fd_;
        // fd_ is cleared first so the destructor never closes the number again, even when close
        // fails.
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// Whole content of a file; false with errno set on failure.
bool readAll(const std::string& fileName, std::string& content)
{
    FileHandle file(open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        return false;
    content.clear();
    char buffer[8192];
    for (;;) {
        const ssize_t got = read(file.get(), buffer, sizeof buffer);
        // EINTR retries the read; any other error returns with errno set, and the handle closes
        // the file on the way out.
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            return true;
        content.append(buffer, static_cast<std::size_t>(got));
    }
}

std::string folderOf(const std::string& fileName)
{
    const std::size_t slash = fileName.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // Example: "a/b.ini" gives "a", "/b.ini" gives "/", and "b.ini" gives ".".
    return slash == 0 ? "/" : fileName.substr(0, slash);
}

std::string temporaryNameFor(const std::string& fileName)
{
    static std::atomic<unsigned> counter{0};
    const std::size_t slash = fileName.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    const auto ticks = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    char suffix[64];
    // The process id, a counter and clock ticks make clashes unlikely; save still opens with
    // O_EXCL and tries again on EEXIST.
    std::snprintf(suffix, sizeof suffix, ".%d.%u.%llx.tmp", static_cast<int>(getpid()), counter++, ticks);
    // Example: "cfg/app.ini" becomes "cfg/.app.ini.<pid>.<n>.<ticks>.tmp", a hidden file in the
    // same folder, which rename needs since it cannot move across file systems.
    return folder + "." + name + suffix;
}

// Integer text as the INI reader takes it: optional sign, then decimal digits
// or hexadecimal after "$" or "0x" (up to 32 bits, wrapping as the type does).
bool parseInteger(const std::string& text, int& value)
{
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    unsigned base = 10;
    if (text.compare(at, 1, "$") == 0) {
        base = 16;
        at += 1;
    } else if (text.compare(at, 2, "0x") == 0 || text.compare(at, 2, "0X") == 0) {
        base = 16;
        at += 2;
    }
    // Empty text, a lone sign, or a bare "$" or "0x" is rejected.
    if (at == text.size())
        return false;
    std::uint64_t magnitude = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return false;
        magnitude = magnitude * base + digit;
        // Checked after every digit, so magnitude never overflows its 64 bits.
        if (magnitude > UINT32_MAX)
            return false;
    }
    if (base == 10) {
        // Decimal keeps to int range: "-2147483648" is accepted, "2147483648" is not.
        if (magnitude > (negative ? 2147483648ULL : 2147483647ULL))
            return false;
        value = negative ? static_cast<int>(-static_cast<std::int64_t>(magnitude)) : static_cast<int>(magnitude);
        return true;
    }
    // Hex takes any 32-bit pattern: "$FFFFFFFF" gives -1, and "-$1" wraps to 0xFFFFFFFF, also -1.
    const auto bits = static_cast<std::uint32_t>(negative ? 0 - magnitude : magnitude);
    value = static_cast<int>(bits);
    return true;
}

} // namespace

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName))
{}

IniDocument TIniFile::load() const
{
    std::string content;
    if (!readAll(fileName_, content))
        return IniDocument();
    return IniDocument(content);
}

// Unlike a read, a change must not go ahead on a file it could not read:
// writing it back would drop everything else in it.
IniDocument TIniFile::loadForChange() const
{
    std::string content;
    if (!readAll(fileName_, content)) {
        // A missing file is a fresh, empty document; any other failure throws before anything is
        // written.
        if (errno == ENOENT)
            return IniDocument();
        fail(SystemErrorText(errno));
    }
    return IniDocument(content);
}

void TIniFile::fail(const std::string& reason) const
{
    throw EIniFileException("Unable to write to " + fileName_ + ": " + reason);
}

bool TIniFile::ReadOnly() const
{
    struct stat info {};
    if (stat(fileName_.c_str(), &info) != 0)
        return false;
    // The folder's write permission would let the rename replace it all the
    // same; root passes every permission test, so the mode counts as well.
    return (info.st_mode & 0222) == 0 || access(fileName_.c_str(), W_OK) != 0;
}

void TIniFile::save(const IniDocument& document) const
{
    if (ReadOnly())
        fail(SystemErrorText(EACCES));
    // Keep the mode of the file being replaced; a new one gets the usual
    // 0666 less the umask.
    struct stat info {};
    const bool existed = stat(fileName_.c_str(), &info) == 0;

    std::string temporary;
    int fd = -1;
    // Up to 100 names are tried; only EEXIST leads to another try, while any other error ends the
    // loop and is reported.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = temporaryNameFor(fileName_);
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        fail(SystemErrorText(errno));

    FileHandle file(fd);
    const std::string text = document.text();
    // The mode is set before the content goes in, fsync and close must both succeed so that a
    // delayed write error is seen, and only then does rename replace the target. On any failure
    // the target stays as it was and the temporary is removed.
    const bool written = (!existed || fchmod(fd, info.st_mode & 07777) == 0) &&
                         WriteAll(fd, text.data(), text.size()) && fsync(fd) == 0 && file.close() &&
                         rename(temporary.c_str(), fileName_.c_str()) == 0;
    if (!written) {
        const int code = errno;
        unlink(temporary.c_str());
        fail(SystemErrorText(code));
    }
    // Make the rename itself last across a crash.
    const int folder = open(folderOf(fileName_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        // Errors from the folder sync are ignored: the new content is already in place.
        fsync(folder);
        ::close(folder);
    }
}

std::string TIniFile::ReadString(std::string_view section, std::string_view ident, std::string_view defaultValue) const
{
    const auto value = load().value(section, ident);
    return value ? *value : std::string(defaultValue);
}

int TIniFile::ReadInteger(std::string_view section, std::string_view ident, int defaultValue) const
{
    int value = 0;
    // The empty default makes parseInteger fail for a missing key, so defaultValue comes back, as
    // it does for text that does not parse.
    return parseInteger(ReadString(section, ident, ""), value) ? value : defaultValue;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view ident, bool defaultValue) const
{
    // Any non-zero integer is true; words such as "true" do not parse and give the default.
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(std::string_view section, std::string_view ident, std::string_view value)
{
    // Names and value are checked before the file is loaded, so a bad one throws without reading
    // or writing anything.
    for (const std::string& problem : {IniDocument::sectionNameProblem(section), IniDocument::keyNameProblem(ident),
                                       IniDocument::valueProblem(value)})
        if (!problem.empty())
            fail(problem);
    IniDocument document = loadForChange();
    document.setValue(section, ident, value);
    save(document);
}

void TIniFile::WriteInteger(std::string_view section, std::string_view ident, int value)
{
    WriteString(section, ident, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view ident, bool value)
{
    WriteString(section, ident, value ? "1" : "0");
}

bool TIniFile::SectionExists(std::string_view section) const
{
    // A section with a header but no key lines counts as absent.
    return !ReadSection(section).empty();
}

bool TIniFile::ValueExists(std::string_view section, std::string_view ident) const
{
    return load().value(section, ident).has_value();
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const
{
    return load().keys(section);
}

void TIniFile::EraseSection(std::string_view section)
{
    IniDocument document = loadForChange();
    // Saved only when something was removed, so erasing nothing leaves the file unwritten.
    if (document.eraseSection(section))
        save(document);
}

void TIniFile::DeleteKey(std::string_view section, std::string_view ident)
{
    IniDocument document = loadForChange();
    if (document.deleteKey(section, ident))
        save(document);
}

} // namespace morvel
