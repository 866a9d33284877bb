/*
 * Creates plain files for decrypted content under names that did not exist before, fills them by
 * decoding an encrypted source, and wipes them when the owning object ends. CreateIn tries the
 * given name and then numbered variants, while TryCreate tries the exact name only; both open with
 * O_EXCL and O_NOFOLLOW at mode 0600 and keep the descriptor. DecodeFrom writes through that
 * descriptor and closes it. Wipe and the destructor then overwrite and delete the file by name,
 * while Release hands the name over without wiping.
 */
#include "app/plain_copy.h"

#include "app/encrypted_names.h"
#include "components/file_utils.h"
#include "components/file_wipe.h"
#include "components/system_utils.h"
#include "crypto/managers.h"
#include "crypto/stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace morvel {

namespace {

// CreateIn tries the plain name and variants 1 to 100, 101 names in all, before it gives up with
// EEXIST.
constexpr int kMaxNameVariants = 100;

int createExclusive(const std::string& name)
{
    return ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
}

std::string nameVariant(const std::string& fileName, int n)
{
    const std::string ext = ExtractFileExt(fileName);
    // The number goes before the extension, so that "scan.jpg" with 2 becomes "scan~2.jpg".
    return fileName.substr(0, fileName.size() - ext.size()) + "~" + std::to_string(n) + ext;
}

} // namespace

TPlainCopy::TPlainCopy(TPlainCopy&& other) noexcept
    : name_(std::exchange(other.name_, {})), fd_(std::exchange(other.fd_, -1))
{
}

TPlainCopy& TPlainCopy::operator=(TPlainCopy&& other) noexcept
{
    // The file this object held is wiped before the other's is taken. A failing wipe is dropped,
    // since the move is noexcept.
    if (this != &other) {
        try {
            Wipe();
        } catch (...) {
        }
        name_ = std::exchange(other.name_, {});
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

TPlainCopy::~TPlainCopy()
{
    try {
        Wipe();
    } catch (...) {
        // Wipe has removed the name already.
    }
}

TPlainCopy TPlainCopy::CreateIn(const std::string& folder, const std::string& fileName)
{
    const std::string dir = AddPathSeparator(folder);
    for (int n = 0; n <= kMaxNameVariants; ++n) {
        const std::string name = dir + (n == 0 ? fileName : nameVariant(fileName, n));
        const int fd = createExclusive(name);
        if (fd >= 0)
            return TPlainCopy(name, fd);
        // Any error but EEXIST, such as a missing folder or no permission, stops the search at
        // once instead of trying further names.
        if (errno != EEXIST)
            throw EFileOpenError("Cannot create file \"" + name + "\". " + SystemErrorText(errno));
    }
    throw EFileOpenError("Cannot create file \"" + dir + fileName + "\". " + SystemErrorText(EEXIST));
}

TPlainCopy TPlainCopy::TryCreate(const std::string& fileName)
{
    const int fd = createExclusive(fileName);
    if (fd < 0)
        return {};
    return TPlainCopy(fileName, fd);
}

void TPlainCopy::DecodeFrom(TCipherManager& cipher, const std::string& source)
{
    TFileStream input(source, TFileMode::OpenRead);
    TDescriptorStream output(fd_, name_);
    // The file is truncated and rewound before decoding, so only the decoded bytes remain in it.
    output.SetSize(0);
    output.SetPosition(0);
    cipher.CipherInstance().ProcessStream(&input, &output, actDecode, input.Size());
    input.Close();
    closeFile();
}

void TPlainCopy::closeFile() noexcept
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void TPlainCopy::Wipe()
{
    closeFile();
    if (name_.empty())
        return;
    // name_ is emptied first, so even when wiping throws, a later Wipe or the destructor does
    // nothing more.
    const std::string name = std::exchange(name_, {});
    try {
        WipeFile(name, 1);
    } catch (...) {
        ::unlink(name.c_str());
        throw;
    }
}

std::string TPlainCopy::Release() noexcept
{
    closeFile();
    return std::exchange(name_, {});
}

} // namespace morvel
