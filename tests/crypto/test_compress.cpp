// The compression coder: the "ZL" form, pass-through, regions of one
// stream, chains, and damaged input.

#include <gtest/gtest.h>

#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "chain_test_util.h"
#include "crypto/bit_ops.h"
#include "crypto/compress_zlib.h"
#include "crypto/exceptions.h"
#include "crypto/registry.h"
#include "crypto/stream.h"

namespace morvel {
namespace {

// Each call gives a new coder; a non-null Chain is passed to Create so the coder runs in front of
// that protection.
TRef<TCompress_ZLIB> Zlib(TProtection* chain = nullptr)
{
    TRef<TCompress_ZLIB> zlib = MakeCrypt<TCompress_ZLIB>();
    zlib->Create(chain);
    return zlib;
}

// One memory stream is both source and destination, so the result is the whole stream content
// after coding in place.
std::string Coded(TProtection& coder, std::string_view bytes, TAction action)
{
    TMemoryStream stream(bytes);
    coder.ProcessStream(&stream, &stream, action);
    return std::string(stream.View());
}

// What zlib itself makes of Data at level 9.
std::string Deflated(std::string_view data)
{
    // compressBound gives the largest possible output; compress2 overwrites Size with the length
    // it actually wrote, and the resize keeps only that.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                        static_cast<uLong>(data.size()), 9),
              Z_OK);
    out.resize(size);
    return out;
}

// Six-byte head: the letters ZL, then the plain length as a little-endian 32-bit value, so 5000
// (0x1388) is stored as bytes 88 13 00 00.
std::string Head(int32_t length)
{
    char head[6] = {'Z', 'L'};
    StoreLE32(head + 2, static_cast<uint32_t>(length));
    return std::string(head, 6);
}

// A fixed generator makes the same text on every run, mixing compressible repeated words with
// single bytes; when the top four bits of the state are below 12 (12 of 16 values), the words are
// appended.
std::string Sample(std::size_t size)
{
    std::string text;
    uint32_t x = 12345;
    while (text.size() < size) {
        x = x * 1103515245u + 12345u;
        text += (x >> 28) < 12 ? "lorem ipsum " : std::string(1, static_cast<char>(x >> 16));
    }
    text.resize(size);
    return text;
}

// The ErrorCode and class of what decoding Bytes raises.
std::string DecodeFailure(std::string_view bytes, uint32_t* code = nullptr)
{
    try {
        Coded(*Zlib(), bytes, actDecode);
    } catch (const ECryptException& e) {
        if (code)
            *code = e.ErrorCode();
        return e.ClassName();
    }
    // An empty name means decoding raised no crypt exception, for example because the bytes were
    // passed through.
    return "";
}

TEST(Compress, LayoutIsHeadLengthAndTheZlibStream)
{
    // Every size, including zero, must give exactly the head followed by zlib's own level-9
    // output, and must decode back to the plain text.
    for (std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(17), std::size_t(9000), std::size_t(70000)}) {
        const std::string plain = Sample(size);
        const std::string packed = Coded(*Zlib(), plain, actEncode);
        EXPECT_EQ(packed, Head(static_cast<int32_t>(size)) + Deflated(plain)) << size;
        EXPECT_EQ(Coded(*Zlib(), packed, actDecode), plain) << size;
    }
}

TEST(Compress, EmptyDataRoundTrips)
{
    const std::string packed = Coded(*Zlib(), "", actEncode);
    // Even empty input carries a complete zlib stream after the head; its eight bytes are compared
    // literally.
    EXPECT_EQ(packed, Head(0) + std::string("\x78\xDA\x03\x00\x00\x00\x00\x01", 8));
    EXPECT_EQ(Coded(*Zlib(), packed, actDecode), "");
}

TEST(Compress, DataWithoutTheHeadPassThrough)
{
    // Each input lacks a valid head or the stream the head promises, so decoding must return it
    // byte for byte.
    const std::string cases[] = {
        "plain text that is not compressed",
        "Z",
        "ZL\x05",                                      // head cut short
        Head(-5) + "whatever follows",                 // negative length
        Head(0) + "not a zlib stream",                 // zero length, no empty stream behind it
        Head(0) + Deflated("") + "trailing",           // zero length, more than the empty stream
        "zl" + std::string(4, '\x01') + Deflated("x"), // the head is case-sensitive
    };
    for (const std::string& bytes : cases)
        EXPECT_EQ(Coded(*Zlib(), bytes, actDecode), bytes);
}

TEST(Compress, RegionOfOneStreamKeepsWhatSurroundsIt)
{
    const std::string plain = Sample(5000);
    TMemoryStream stream("PREFIX" + plain + "SUFFIX");
    // Position 6 skips PREFIX, and the explicit size limits coding to the plain text, so SUFFIX
    // must end up right after the packed form.
    stream.SetPosition(6);
    Zlib()->ProcessStream(&stream, &stream, actEncode, static_cast<int64_t>(plain.size()));
    const std::string packed = Head(5000) + Deflated(plain);
    EXPECT_EQ(stream.View(), "PREFIX" + packed + "SUFFIX");

    stream.SetPosition(6);
    // The decode size is the packed length, not the 5000 plain bytes.
    Zlib()->ProcessStream(&stream, &stream, actDecode, static_cast<int64_t>(packed.size()));
    EXPECT_EQ(stream.View(), "PREFIX" + plain + "SUFFIX");
}

TEST(Compress, IntoAnotherStream)
{
    const std::string plain = Sample(3000);
    TMemoryStream source(plain);
    TMemoryStream dest("kept");
    // The destination is positioned at its end, so the output is appended after the existing
    // bytes.
    dest.Seek(0, TSeekOrigin::End);
    Zlib()->ProcessStream(&source, &dest, actEncode);
    EXPECT_EQ(dest.View(), "kept" + Head(3000) + Deflated(plain));
}

TEST(Compress, InFrontOfACipher)
{
    TRef<TProtection> cipher = NewProtection(TCipher_Blowfish::StaticClass(), "secret");
    TRef<TCompress_ZLIB> zlib = Zlib(cipher.get());
    const std::string plain = Sample(20000);
    const std::string coded = Coded(*zlib, plain, actEncode);
    // The cipher codes everything the compressor writes, so the head letters must not show in the
    // output.
    EXPECT_NE(coded.substr(0, 2), "ZL") << "the cipher codes the head too";
    // The expected size shows that the cipher adds no bytes to the six-byte head and the deflated
    // data.
    EXPECT_EQ(coded.size(), 6 + Deflated(plain).size());
    EXPECT_EQ(Coded(*zlib, coded, actDecode), plain);
    // ProcessString must round-trip through the same chain as the stream path.
    EXPECT_EQ(zlib->ProcessString(zlib->ProcessString(plain, actEncode), actDecode), plain);
}

TEST(Compress, OtherActionsUseThePlainDriver)
{
    TRef<TCompress_ZLIB> zlib = Zlib();
    // Calculate and scramble are not compressing actions, so the bytes come back as they were.
    EXPECT_EQ(Coded(*zlib, "abc", actCalculate), "abc");
    EXPECT_EQ(Coded(*zlib, "abc", actScramble), "abc");
    // Once encode is outside the action set, encoding falls back to pass-through.
    zlib->SetActionSet(ActionBit(actDecode));
    EXPECT_EQ(Coded(*zlib, "abc", actEncode), "abc") << "an action outside the set is not compressed";
}

TEST(Compress, FilesAndInPlace)
{
    // The process id in the folder name keeps parallel test runs apart.
    const auto folder = std::filesystem::temp_directory_path() / ("morvel-compress-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string plain = Sample(40000);
    const std::string a = (folder / "a").string(), b = (folder / "b").string();
    std::ofstream(a, std::ios::binary) << plain;
    auto read = [](const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    Zlib()->ProcessFile(a, b, actEncode);
    EXPECT_EQ(read(b), Head(40000) + Deflated(plain));
    // An empty destination name decodes b in place.
    Zlib()->ProcessFile(b, "", actDecode);
    EXPECT_EQ(read(b), plain);
    std::filesystem::remove_all(folder);
}

TEST(Compress, DamagedDataAreZlibErrors)
{
    const std::string plain = Sample(3000);
    const std::string packed = Head(3000) + Deflated(plain);
    uint32_t code = 0;

    // Every cut from just past the head to one byte short of the end must fail; the code checked
    // after the loop comes from the last cut.
    for (std::size_t n = 6; n < packed.size(); ++n)
        EXPECT_EQ(DecodeFailure(packed.substr(0, n), &code), "EZlibError") << "cut at " << n;
    // zlib failures carry code 1 within the protection area.
    EXPECT_EQ(code, kProtectionArea | 1);

    // Inverting any single byte after the head must be reported as a zlib error.
    for (std::size_t i = 6; i < packed.size(); ++i) {
        std::string damaged = packed;
        damaged[i] = static_cast<char>(damaged[i] ^ 0xFF);
        EXPECT_EQ(DecodeFailure(damaged), "EZlibError") << "byte " << i;
    }

    const std::string hello = Deflated("hello");
    // Head lengths 3 and 9 disagree with the five bytes in the stream, so both must fail; only a
    // stated length of 5 decodes.
    EXPECT_EQ(DecodeFailure(Head(3) + hello), "EZlibError") << "more than stated";
    EXPECT_EQ(DecodeFailure(Head(9) + hello), "EZlibError") << "less than stated";
    EXPECT_EQ(DecodeFailure(Head(5) + hello), "");

    try {
        // Only the first four bytes of the stream are given, which must produce the truncation
        // message.
        Coded(*Zlib(), Head(5) + hello.substr(0, 4), actDecode);
        FAIL();
    } catch (const EZlibError& e) {
        EXPECT_STREQ(e.what(), "ZLIB Error: Compressed data are truncated.");
    }
}

TEST(Compress, CorruptDataAreCaughtAsEProtection)
{
    // Handlers of EProtection and of its code 1 take zlib's failures; the
    // message names zlib and the reason.
    const std::string packed = Head(3000) + Deflated(Sample(3000));
    // Byte 6 is the first byte after the head, so flipping it must break zlib's header check.
    std::string badHeader = packed;
    badHeader[6] = static_cast<char>(badHeader[6] ^ 0xFF);
    const struct {
        std::string Bytes;
        const char* Message;
    } cases[] = {
        {badHeader, "ZLIB Error: Compressed data are corrupt (incorrect header check)."},
        {packed.substr(0, 40), "ZLIB Error: Compressed data are truncated."},
    };
    for (const auto& c : cases) {
        try {
            Coded(*Zlib(), c.Bytes, actDecode);
            ADD_FAILURE() << "no error for " << c.Message;
        } catch (const EProtection& e) {
            // The exception is caught as the base EProtection, yet its class name must still
            // report the zlib subclass.
            EXPECT_EQ(e.ErrorCode(), kProtectionArea | 1);
            EXPECT_STREQ(e.what(), c.Message);
            EXPECT_STREQ(e.ClassName(), "EZlibError");
        }
    }
}

TEST(Compress, AFailedDecodeLeavesTheStreamAlone)
{
    // The region starts at 4 and leaves out the four-byte tail; the zlib stream is cut to 9 bytes,
    // so decoding must fail partway.
    const std::string damaged = "head" + Head(100) + Deflated(Sample(100)).substr(0, 9) + "tail";
    TMemoryStream stream(damaged);
    stream.SetPosition(4);
    EXPECT_THROW(Zlib()->ProcessStream(&stream, &stream, actDecode, static_cast<int64_t>(damaged.size() - 8)),
                 EZlibError);
    // After the failure the whole stream, the region included, must still hold its original bytes.
    EXPECT_EQ(stream.View(), damaged);
}

TEST(Compress, Registered)
{
    // The lookup must work both ways, from the registered name to the class and back.
    EXPECT_EQ(FindRegisteredClass("Tavorens ZLIB Compression"), TCompress_ZLIB::StaticClass());
    EXPECT_EQ(RegisteredName(TCompress_ZLIB::StaticClass()), "Tavorens ZLIB Compression");
}

} // namespace
} // namespace morvel
