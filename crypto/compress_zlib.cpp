/*
 * Implements the ZL compression coder on top of zlib. On encode, TDeflater compresses the source
 * into a memory stream behind a six-byte head, the head is patched with the number of bytes
 * actually read, and the chained protection codes that buffer in place. The result then replaces
 * the region of dest. On decode the chained protection runs first; then TInflater expands the
 * payload to exactly the stated length, or an empty zlib stream is recognised, or data without a
 * head are written back unchanged. In every case dest is cut and rewritten from the start position
 * only after the work buffer is complete, so any tail bytes that must survive are copied into that
 * buffer beforehand.
 */
#include "crypto/compress_zlib.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>
#include <string>

#include "crypto/bit_ops.h"
#include "crypto/secure_buffer.h"
#include "crypto/stream.h"

namespace morvel {

namespace {

// clang-format off
constexpr std::array<std::string_view, 1> kZlibMessages = {
    "ZLIB Error: %s.",
};
// clang-format on

constexpr int64_t kHeadSize = 6;
// One size serves the input and output buffers of TDeflater and the buffer used to copy a stream's
// tail.
constexpr int64_t kDeflateChunk = 8192;
// The output window of TInflater; it is kept smaller when fewer bytes than this remain to the
// stated length.
constexpr int64_t kInflatePiece = 4096;
// zlib counts in 32-bit units; longer input is fed in parts.
constexpr int64_t kMaxFeed = int64_t(1) << 30;

// Only the size and the two marker bytes are checked, not the length field: a 5-byte input that
// begins with "ZL" has no head and passes through unchanged.
bool HasHead(const uint8_t* data, int64_t size) noexcept
{
    return size >= kHeadSize && data[0] == 'Z' && data[1] == 'L';
}

// Once the loop in TInflater::Run has fed all of the input, it always offers at least one byte of
// output room, so Z_BUF_ERROR there means no progress was possible. That is reported as
// truncation. Data errors and any other result use zlib's own message when it gives one.
[[noreturn]] void ThrowInflateError(int result, const z_stream& zs)
{
    switch (result) {
    case Z_BUF_ERROR:
        throw EZlibError("Compressed data are truncated");
    case Z_MEM_ERROR:
        throw EZlibError("Not enough memory to decompress");
    case Z_NEED_DICT:
        throw EZlibError("Compressed data are corrupt (they need a preset dictionary)");
    default:
        throw EZlibError(std::string("Compressed data are corrupt (") + (zs.msg ? zs.msg : "invalid stream") + ")");
    }
}

// The bytes of Stream from Start to its end, appended to Out.
void AppendTail(TStream& stream, int64_t start, TStream& out)
{
    // A start at or past the end leaves nothing to append, for example when the coded region runs
    // to the end of the stream.
    if (start >= stream.Size())
        return;
    // Copies chunk by chunk until Read returns 0 or less, which leaves the stream positioned at
    // its end.
    SecureBuffer piece(static_cast<std::size_t>(kDeflateChunk));
    stream.SetPosition(start);
    for (;;) {
        const int64_t n = stream.Read(piece.data(), kDeflateChunk);
        if (n <= 0)
            break;
        out.WriteBuffer(piece.data(), n);
    }
}

// Sizes of zero or below write nothing, so WriteBuffer is never called for an empty piece.
void WriteAll(TStream& dest, const uint8_t* data, int64_t size)
{
    if (size > 0)
        dest.WriteBuffer(data, size);
}

// Owns one z_stream at Z_BEST_COMPRESSION for a single Run. Copying is deleted because the
// destructor frees the stream's internal state exactly once.
class TDeflater {
public:
    TDeflater()
    {
        if (deflateInit(&zs_, Z_BEST_COMPRESSION) != Z_OK)
            throw EZlibError("Not enough memory to compress");
    }
    ~TDeflater() { deflateEnd(&zs_); }
    TDeflater(const TDeflater&) = delete;
    TDeflater& operator=(const TDeflater&) = delete;

    // Compresses up to Size bytes of Source into Out; returns how many were read.
    int64_t Run(TStream& source, int64_t size, TStream& out)
    {
        SecureBuffer in(static_cast<std::size_t>(kDeflateChunk));
        SecureBuffer buffer(static_cast<std::size_t>(kDeflateChunk));
        int64_t read = 0;
        for (;;) {
            // With a size of 0, want is 0 and n is 0, so the first pass is already the last one.
            // It emits a complete zlib stream of no data, which is the form IsEmptyStream later
            // accepts.
            const int64_t want = std::min(kDeflateChunk, size - read);
            int64_t n = want > 0 ? source.Read(in.data(), want) : 0;
            // A failed read is treated as the end of the source.
            if (n < 0)
                n = 0;
            read += n;
            // The source ending early or the size being reached both switch deflate to Z_FINISH on
            // this pass.
            const bool last = n == 0 || read >= size;
            zs_.next_in = in.data();
            zs_.avail_in = static_cast<uInt>(n);
            int result = Z_OK;
            // deflate may hold back pending output, so the loop repeats for as long as it fills
            // the whole output buffer.
            do {
                zs_.next_out = buffer.data();
                zs_.avail_out = static_cast<uInt>(kDeflateChunk);
                result = deflate(&zs_, last ? Z_FINISH : Z_NO_FLUSH);
                if (result == Z_STREAM_ERROR)
                    throw EZlibError("Compression failed");
                WriteAll(out, buffer.data(), kDeflateChunk - zs_.avail_out);
            } while (zs_.avail_out == 0);
            // After Z_FINISH, a buffer left not full means deflate had to report Z_STREAM_END; any
            // other result is a failure.
            if (last) {
                if (result != Z_STREAM_END)
                    throw EZlibError("Compression failed");
                // This can be less than size when the source ran short, and the caller stores this
                // count rather than size.
                return read;
            }
        }
    }

private:
    z_stream zs_{};
};

// Owns one z_stream for a single Run or IsEmptyStream call; copying is deleted for the same reason
// as in TDeflater.
class TInflater {
public:
    TInflater()
    {
        if (inflateInit(&zs_) != Z_OK)
            throw EZlibError("Not enough memory to decompress");
    }
    ~TInflater() { inflateEnd(&zs_); }
    TInflater(const TInflater&) = delete;
    TInflater& operator=(const TInflater&) = delete;

    // Exactly Expected bytes from the zlib stream in Data into Out. The
    // stream must end there, with its check value right: corrupt, truncated
    // or longer data are errors, never a short or padded result.
    void Run(const uint8_t* data, int64_t size, int64_t expected, TStream& out)
    {
        SecureBuffer piece(static_cast<std::size_t>(kInflatePiece));
        int64_t produced = 0;
        int64_t fed = 0;
        for (;;) {
            // Input is refilled only after zlib has consumed all of the previous part. Each part
            // is at most kMaxFeed bytes because avail_in is a 32-bit uInt; for example, 3 GiB of
            // input goes in three parts.
            if (zs_.avail_in == 0 && fed < size) {
                const int64_t n = std::min(size - fed, kMaxFeed);
                zs_.next_in = const_cast<Bytef*>(data + fed);
                zs_.avail_in = static_cast<uInt>(n);
                fed += n;
            }
            // Past the stated length one byte of room shows whether the
            // stream holds more.
            const int64_t room = std::min(kInflatePiece, expected - produced);
            const auto space = static_cast<uInt>(room > 0 ? room : 1);
            zs_.next_out = piece.data();
            zs_.avail_out = space;
            const int result = inflate(&zs_, Z_NO_FLUSH);
            const int64_t got = space - zs_.avail_out;
            // Any byte produced into that one-byte probe lies past the stated length.
            if (room <= 0 && got > 0)
                throw EZlibError("Compressed data hold more than their stated length");
            WriteAll(out, piece.data(), got);
            produced += got;
            // zlib returns Z_STREAM_END only after the Adler-32 check has passed, so the only
            // thing left to verify here is that the output did not come up short.
            if (result == Z_STREAM_END) {
                if (produced < expected)
                    throw EZlibError("Compressed data hold less than their stated length");
                return;
            }
            if (result != Z_OK)
                ThrowInflateError(result, zs_);
        }
    }

    // Whether Data is exactly one complete zlib stream of no data.
    bool IsEmptyStream(const uint8_t* data, int64_t size)
    {
        // Empty input and input too long for one feed are both reported as not empty.
        if (size <= 0 || size > kMaxFeed)
            return false;
        // Decoding into a one-byte window means that a single output byte already proves the
        // stream carries data.
        zs_.next_in = const_cast<Bytef*>(data);
        zs_.avail_in = static_cast<uInt>(size);
        for (;;) {
            uint8_t byte = 0;
            zs_.next_out = &byte;
            zs_.avail_out = 1;
            const int result = inflate(&zs_, Z_NO_FLUSH);
            if (zs_.avail_out == 0)
                return false;
            // A stream that ends with input still left over has trailing bytes, so it does not
            // count as exactly one empty stream.
            if (result == Z_STREAM_END)
                return zs_.avail_in == 0;
            if (result != Z_OK)
                return false;
        }
    }

private:
    z_stream zs_{};
};

} // namespace

// Code 1 in the protection area, using the single entry of kZlibMessages, whose %s receives the
// reason.
EZlibError::EZlibError(std::string_view reason)
    : EProtection(TErrorClass{"EZlibError", kProtectionArea, kZlibMessages}, 1, {reason})
{}

void TCompress_ZLIB::Create(TProtection* protection)
{
    TProtection::Create({}, protection);
}

void TCompress_ZLIB::ProcessStream(TStream* source, TStream* dest, TAction action, int64_t size)
{
    // Only actEncode and actDecode are handled here, and only when this object supports the
    // action. Everything else goes to the plain driver.
    if (!HasAction(action) || (action != actEncode && action != actDecode)) {
        TProtection::ProcessStream(source, dest, action, size);
        return;
    }
    if (!ResolveStreamArguments(source, dest, size))
        return;
    // Both the rewritten region and the preserved tail are measured from this position.
    const int64_t start = dest->Position();
    TMemoryStream work;

    if (action == actEncode) {
        // The head stores the length as a signed 32-bit value, so larger inputs are refused before
        // any work is done.
        if (size > std::numeric_limits<int32_t>::max())
            throw EZlibError("Data of 2 GiB or more cannot be compressed");
        // The length bytes start as zero and are patched once deflate reports how much it read.
        const uint8_t head[kHeadSize] = {'Z', 'L', 0, 0, 0, 0};
        work.WriteBuffer(head, kHeadSize);
        // The head states what was actually read: a source shorter than Size
        // must not leave a length the data do not have.
        const int64_t read = TDeflater().Run(*source, size, work);
        // read never exceeds size, which is at most INT32_MAX, so the value fits the signed field.
        StoreLE32(work.Memory() + 2, static_cast<uint32_t>(read));
        work.SetPosition(0);
        // The chained protection codes the whole buffer in place, head included.
        TProtection::ProcessStream(&work, &work, actEncode, work.Size());
        // Seeking to the end makes the tail land after the coded bytes.
        work.Seek(0, TSeekOrigin::End);
        // Example: start 100 with size 50 keeps dest's bytes from offset 150 onward, appended
        // after the new data.
        AppendTail(*dest, start + size, work);
        // Dest is cut only now, after the compressed and coded data and the tail are all held in
        // work.
        dest->SetSize(start);
        dest->SetPosition(start);
        WriteAll(*dest, work.Memory(), work.Size());
        dest->SetSize(dest->Position());
        return;
    }

    // Decode runs in reverse order: the chained protection first turns the size bytes into the ZL
    // form in work.
    TProtection::ProcessStream(source, &work, actDecode, size);
    // length marks the end of the decoded data; anything appended to work after it is tail.
    const int64_t length = work.Size();
    // Only when source and dest are the same stream do bytes after the region need to be kept.
    if (source == dest) {
        work.Seek(0, TSeekOrigin::End);
        AppendTail(*dest, start + size, work);
    }
    const uint8_t* data = work.Memory();
    // The length is read as signed. A negative value takes none of the decompressing branches and
    // falls through to the unchanged copy.
    const int32_t stated = HasHead(data, length) ? static_cast<int32_t>(LoadLE32(data + 2)) : 0;
    if (stated > 0) {
        if (source == dest) {
            // The compressed data live only in Dest until they are
            // decompressed completely: a failure must not have cut it.
            TMemoryStream plain;
            // Decompressing into a separate memory stream leaves dest whole if inflation throws.
            TInflater().Run(data + kHeadSize, length - kHeadSize, stated, plain);
            dest->SetSize(start);
            dest->SetPosition(start);
            WriteAll(*dest, plain.Memory(), plain.Size());
        } else {
            // With distinct streams the input is already held in work, so dest can be cut first
            // and inflated into directly.
            dest->SetSize(start);
            dest->SetPosition(start);
            TInflater().Run(data + kHeadSize, length - kHeadSize, stated, *dest);
        }
        // Writes the tail captured above; this is zero bytes when source and dest differ.
        WriteAll(*dest, data + length, work.Size() - length);
    } else if (HasHead(data, length) && stated == 0 &&
               TInflater().IsEmptyStream(data + kHeadSize, length - kHeadSize)) {
        // The encoder's form of empty data decodes to nothing.
        dest->SetSize(start);
        dest->SetPosition(start);
        WriteAll(*dest, data + length, work.Size() - length);
    } else {
        // No head, a negative length, or a zero length whose payload is not one empty zlib stream:
        // the decoded bytes and any tail are written back unchanged.
        dest->SetSize(start);
        dest->SetPosition(start);
        WriteAll(*dest, data, work.Size());
    }
    // Truncating at the write position drops whatever remained of the old contents.
    dest->SetSize(dest->Position());
}

} // namespace morvel
