/*
 * Decrypts the start of an encrypted file into memory. The size to decode is rounded up to whole
 * cipher blocks, and the whole file is decoded when the request covers it. The output is then cut
 * to maxBytes. The path overload opens the file itself; the descriptor overload wraps a duplicate
 * of the caller's descriptor.
 */
#include "app/core/decrypted_head.h"

#include "components/base/file_utils.h"
#include "crypto/cipher.h"
#include "crypto/stream.h"

#include <fcntl.h>

#include <algorithm>

namespace morvel {

namespace {

int64_t wholeBlocksFor(TCipher& cipher, int64_t size, std::size_t count)
{
    if (count >= static_cast<std::size_t>(size))
        return size;
    // Whole blocks decode alone; only a file's last part is coded
    // differently, and it is read only when the file ends there.
    const int64_t block = std::max<int64_t>(1, cipher.BlockSize());
    // Rounds up to a block multiple: block 16, count 100 gives 112, so a 1000-byte file decodes
    // 112 bytes and the result keeps 100.
    const int64_t whole = (static_cast<int64_t>(count) + block - 1) / block * block;
    return std::min(size, whole);
}

SecureBuffer headOf(TCipher& cipher, TFileStream& input, std::size_t maxBytes)
{
    TMemoryStream output;
    cipher.ProcessStream(&input, &output, actDecode, wholeBlocksFor(cipher, input.Size(), maxBytes));
    input.Close();
    SecureBuffer bytes = output.Release();
    if (bytes.size() > maxBytes)
        bytes.resize(maxBytes);
    return bytes;
}

} // namespace

SecureBuffer DecryptedHead(TCipher& cipher, const std::string& encrypted, std::size_t maxBytes)
{
    CheckRegularFile(encrypted);
    TFileStream input(encrypted, TFileMode::OpenRead);
    return headOf(cipher, input, maxBytes);
}

SecureBuffer DecryptedHead(TCipher& cipher, int fd, const std::string& encrypted, std::size_t maxBytes)
{
    // A duplicate with close-on-exec, so closing the stream leaves the caller's descriptor open.
    TFileStream input(::fcntl(fd, F_DUPFD_CLOEXEC, 0), encrypted);
    return headOf(cipher, input, maxBytes);
}

} // namespace morvel
