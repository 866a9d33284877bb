// The eight chaining modes, for every cipher: the bytes against a model
// written from the mode tables over the cipher's own block function, round
// trips for the lengths around block and chunk sizes, and chunked runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "crypto/stream.h"
#include "tests/crypto/test_cipher_util.h"

namespace morvel {
namespace {

using namespace ciphertest;

// 64 hex digits give 32 key bytes. Classes with a smaller KeySize keep only the leading bytes, as
// the key-cut test checks.
const Bytes kKey = FromHex("0123456789ABCDEFFEDCBA987654321000112233445566778899AABBCCDDEEFF");

// Mode tables over E and D of a twin cipher with the same key; it is called
// in the same order as the cipher under test, so stream ciphers agree too.
struct ModeModel {
    // The twin cipher, the model's own copy of the chain register, and the block size.
    TCipher& twin;
    Bytes r;
    size_t b;

    // The model register starts as a copy of the twin's chain register at construction.
    explicit ModeModel(TCipher& t) : twin(t), r(t.ChainRegister(), t.ChainRegister() + t.BlockSize()), b(t.BlockSize())
    {}

    // E and D take a copy of the block and return it coded by the twin's bare block function.
    Bytes E(Bytes x)
    {
        twin.EncryptBlock(x.data());
        return x;
    }
    Bytes D(Bytes x)
    {
        twin.DecryptBlock(x.data());
        return x;
    }
    static void Xor(uint8_t* d, const uint8_t* s, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            d[i] ^= s[i];
    }
    // One byte out at the front and the new byte in at the back, the feedback of the byte-wise
    // modes.
    void Shift(uint8_t last)
    {
        std::rotate(r.begin(), r.begin() + 1, r.end());
        r.back() = last;
    }

    // The tail rule: the bytes after the last whole block are xored with E(r). In CTS and CBC the
    // register is also xored with that keystream; in ECB it stays.
    void Tail(Bytes& data, size_t at, bool moveRegister)
    {
        const Bytes k = E(r);
        Xor(&data[at], k.data(), data.size() - at);
        if (moveRegister)
            Xor(r.data(), k.data(), b);
    }

    Bytes Encrypt(TCipherMode mode, Bytes data)
    {
        // The whole-block part of the data. For example, 8193 bytes with b = 16 give 8192, leaving
        // a one-byte tail.
        const size_t whole = data.size() / b * b;
        switch (mode) {
        // CTS xors each cipher block into the register, while CBC replaces the register with it.
        case cmCTS:
        case cmCBC:
            for (size_t at = 0; at < whole; at += b) {
                Bytes x(data.begin() + at, data.begin() + at + b);
                Xor(x.data(), r.data(), b);
                x = E(x);
                std::copy(x.begin(), x.end(), data.begin() + at);
                if (mode == cmCTS)
                    Xor(r.data(), x.data(), b);
                else
                    r = x;
            }
            if (whole < data.size())
                Tail(data, whole, true);
            break;
        case cmCFB:
        case cmOFB:
            // Each byte costs one block encryption. CFB feeds back the ciphertext byte and OFB the
            // keystream byte.
            for (uint8_t& p : data) {
                const uint8_t k = E(r)[0];
                p ^= k;
                Shift(mode == cmCFB ? p : k);
            }
            break;
        // ECB has no chaining, but its tail still uses E(r) with the register unmoved.
        case cmECB:
            for (size_t at = 0; at < whole; at += b) {
                const Bytes x = E(Bytes(data.begin() + at, data.begin() + at + b));
                std::copy(x.begin(), x.end(), data.begin() + at);
            }
            if (whole < data.size())
                Tail(data, whole, false);
            break;
        // The same chaining as CTS and CBC, but nothing is written back; a partial tail only moves
        // the register by E(r).
        case cmCTSMAC:
        case cmCBCMAC:
            for (size_t at = 0; at < whole; at += b) {
                Bytes x(data.begin() + at, data.begin() + at + b);
                Xor(x.data(), r.data(), b);
                x = E(x);
                if (mode == cmCTSMAC)
                    Xor(r.data(), x.data(), b);
                else
                    r = x;
            }
            if (whole < data.size()) {
                const Bytes k = E(r);
                Xor(r.data(), k.data(), b);
            }
            break;
        case cmCFBMAC:
            // The byte each step would have produced is shifted in and never stored.
            for (uint8_t p : data)
                Shift(p ^ E(r)[0]);
            break;
        }
        return data;
    }

    Bytes Decrypt(TCipherMode mode, Bytes data)
    {
        const size_t whole = data.size() / b * b;
        switch (mode) {
        // Decryption moves the register by the ciphertext block c, which has to be copied before
        // the data is overwritten.
        case cmCTS:
        case cmCBC:
            for (size_t at = 0; at < whole; at += b) {
                const Bytes c(data.begin() + at, data.begin() + at + b);
                Bytes x = D(c);
                Xor(x.data(), r.data(), b);
                std::copy(x.begin(), x.end(), data.begin() + at);
                if (mode == cmCTS)
                    Xor(r.data(), c.data(), b);
                else
                    r = c;
            }
            // The tail xor with E(r) is its own inverse, so decrypting reuses the encrypt rule,
            // register move included.
            if (whole < data.size())
                Tail(data, whole, true);
            break;
        case cmCFB:
        case cmOFB:
            for (uint8_t& c : data) {
                // The ciphertext byte is kept before the xor, since CFB feeds it back.
                const uint8_t k = E(r)[0], in = c;
                c ^= k;
                Shift(mode == cmCFB ? in : k);
            }
            break;
        case cmECB:
            for (size_t at = 0; at < whole; at += b) {
                const Bytes x = D(Bytes(data.begin() + at, data.begin() + at + b));
                std::copy(x.begin(), x.end(), data.begin() + at);
            }
            if (whole < data.size())
                Tail(data, whole, false);
            break;
        // The MAC modes only move the register, so decrypting them is the encrypt computation.
        default:
            return Encrypt(mode, data);
        }
        return data;
    }
};

constexpr TCipherMode kAllModes[] = {cmCTS, cmCBC, cmCFB, cmOFB, cmECB, cmCTSMAC, cmCBCMAC, cmCFBMAC};

bool IsMac(TCipherMode m)
{
    return m == cmCTSMAC || m == cmCBCMAC || m == cmCFBMAC;
}

// Lengths around one block and the 8192 chunk size. For b = 8 these include 7, 8 and 9, and the
// last length is three chunks plus five bytes.
std::vector<size_t> Lengths(size_t b)
{
    return {0, 1, b - 1, b, b + 1, 8191, 8192, 8193, 3 * 8192 + 5};
}

// Every mode, both directions, every length: the cipher against the model.
void CheckAgainstModel(TCryptClass cls)
{
    // Every mode, both directions and every length, each compared with the model.
    for (TCipherMode mode : kAllModes) {
        const size_t b = QuerySizes(cls).BlockSize;
        for (size_t length : Lengths(b)) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " length " + std::to_string(length));
            // CFB and OFB cost a block per byte; the long lengths add nothing there.
            if ((mode == cmCFB || mode == cmOFB || mode == cmCFBMAC) && length > 8193)
                continue;
            const Bytes plain = Pattern(length, 3);
            // Two identically keyed ciphers: one under test, and one that the model drives in the
            // same call order.
            TRef<TCipher> cipher = RawKeyed(cls, kKey), twin = RawKeyed(cls, kKey);
            cipher->SetMode(mode);
            ModeModel model(*twin);

            Bytes data = plain;
            cipher->EncryptBuffer(data.data(), data.data(), static_cast<int64_t>(data.size()));
            const Bytes expected = model.Encrypt(mode, plain);
            ASSERT_EQ(data, expected);
            // The register the run leaves behind must match the model, so the tail and chaining
            // updates are checked, not only the output bytes.
            ASSERT_EQ(Bytes(cipher->ChainRegister(), cipher->ChainRegister() + b), model.r);
            if (IsMac(mode)) {
                EXPECT_EQ(data, plain) << "a MAC mode writes no data";
            }

            cipher->RestartChain();
            twin->RestartChain();
            // Before decrypting, both ciphers restart and the model register is reloaded from the
            // twin.
            model.r.assign(twin->ChainRegister(), twin->ChainRegister() + b);
            Bytes back(data.size());
            cipher->DecryptBuffer(data.data(), back.data(), static_cast<int64_t>(data.size()));
            // For the MAC modes only the encrypt side is compared.
            if (!IsMac(mode)) {
                ASSERT_EQ(back, plain) << "round trip";
                ASSERT_EQ(back, model.Decrypt(mode, data));
            }
        }
    }
}

class CipherModes : public ::testing::TestWithParam<CipherCase> {};

TEST_P(CipherModes, MatchModelAndRoundTrip)
{
    // Rijndael is checked once under each path the helper selects.
    if (GetParam().Class == TCipher_Rijndael::StaticClass())
        ForEachRijndaelPath([&](bool) { CheckAgainstModel(GetParam().Class); });
    else
        CheckAgainstModel(GetParam().Class);
}

TEST_P(CipherModes, StreamDriverChunksEqualOneCall)
{
    // Every block size here divides 8192, so the 8192-byte chunks of the
    // stream driver give the bytes of one call.
    const TCryptClass cls = GetParam().Class;
    const Bytes plain = Pattern(3 * 8192 + 5, 1);
    TRef<TCipher> cipher = RawKeyed(cls, kKey);
    Bytes one = plain;
    cipher->EncryptBuffer(one.data(), one.data(), static_cast<int64_t>(one.size()));
    // The cipher restarts so that the stream run begins from the same state as the single call.
    cipher->RestartChain();

    // One memory stream is both source and destination, so it is coded in place.
    TMemoryStream stream(std::string_view(reinterpret_cast<const char*>(plain.data()), plain.size()));
    cipher->ProcessStream(&stream, &stream, actEncode);
    EXPECT_EQ(Bytes(stream.Memory(), stream.Memory() + stream.Size()), one);
    EXPECT_EQ(std::memcmp(cipher->ChainRegister(), cipher->InitialVector(), cipher->BlockSize()), 0)
        << "a run ends with the register back at the vector";

    // Decoding the same stream in place must give back the plaintext.
    cipher->ProcessStream(&stream, &stream, actDecode);
    EXPECT_EQ(Bytes(stream.Memory(), stream.Memory() + stream.Size()), plain);
}

TEST_P(CipherModes, PiecesThatSplitABlockDifferFromOneCall)
{
    // The tail rule moves the register, so a piece that is no whole number of
    // blocks changes what follows.
    const TCryptClass cls = GetParam().Class;
    const size_t b = QuerySizes(cls).BlockSize;
    const Bytes plain = Pattern(8193, 2);
    TRef<TCipher> cipher = RawKeyed(cls, kKey);
    Bytes one = plain, pieces = plain;
    cipher->EncryptBuffer(one.data(), one.data(), 8193);
    cipher->RestartChain();
    // The cut falls half a block into a block. For b = 8 the first piece is 8188 bytes, so the
    // equal prefix ends at 8184.
    const size_t first = 8192 - b / 2;
    cipher->EncryptBuffer(pieces.data(), pieces.data(), static_cast<int64_t>(first));
    cipher->EncryptBuffer(&pieces[first], &pieces[first], static_cast<int64_t>(8193 - first));
    const size_t same = first / b * b; // the whole blocks before the cut
    EXPECT_TRUE(std::equal(one.begin(), one.begin() + same, pieces.begin()));
    EXPECT_FALSE(std::equal(one.begin() + same, one.end(), pieces.begin() + same));
}

TEST_P(CipherModes, ByteModesContinueAcrossCalls)
{
    // In the byte-wise modes a 1 + 2 split must equal one 3-byte call, since the register moves
    // per byte.
    for (TCipherMode mode : {cmCFB, cmOFB}) {
        const Bytes plain = Pattern(3, 9);
        TRef<TCipher> cipher = RawKeyed(GetParam().Class, kKey);
        cipher->SetMode(mode);
        Bytes one = plain, pieces = plain;
        cipher->EncryptBuffer(one.data(), one.data(), 3);
        cipher->RestartChain();
        cipher->EncryptBuffer(pieces.data(), pieces.data(), 1);
        cipher->EncryptBuffer(&pieces[1], &pieces[1], 2);
        EXPECT_EQ(one, pieces) << "mode " << int(mode);
    }
}

TEST_P(CipherModes, MacRunsLeaveDataAndNextRunStartsAtVector)
{
    const TCryptClass cls = GetParam().Class;
    TRef<TCipher> cipher = RawKeyed(cls, kKey);
    const size_t b = cipher->BlockSize();
    const Bytes vector(cipher->InitialVector(), cipher->InitialVector() + b);
    // Each MAC mode in turn: actCalculate leaves the data untouched and the register at the MAC,
    // an actEncode run ends with the register back at the vector, and a second actCalculate from
    // there must give the same MAC.
    for (TCipherMode mode : {cmCTSMAC, cmCBCMAC, cmCFBMAC}) {
        cipher->SetMode(mode);
        cipher->RestartChain(); // actCalculate itself starts where the register stands
        Bytes data = Pattern(100, 4);
        cipher->ProcessBuffer(data.data(), 100, actCalculate);
        EXPECT_EQ(data, Pattern(100, 4));
        const Bytes mac(cipher->ChainRegister(), cipher->ChainRegister() + b);
        EXPECT_NE(mac, vector) << "actCalculate leaves the value reached";
        cipher->ProcessBuffer(data.data(), 100, actEncode);
        EXPECT_EQ(Bytes(cipher->ChainRegister(), cipher->ChainRegister() + b), vector);
        cipher->ProcessBuffer(data.data(), 100, actCalculate);
        EXPECT_EQ(Bytes(cipher->ChainRegister(), cipher->ChainRegister() + b), mac) << "same start, same MAC";
    }
}

TEST_P(CipherModes, UnknownModeChangesNothing)
{
    TRef<TCipher> cipher = RawKeyed(GetParam().Class, kKey);
    // 9 is none of the eight modes; only the encrypt–decrypt round trip is checked.
    cipher->SetMode(static_cast<TCipherMode>(9));
    Bytes data = Pattern(40);
    cipher->EncryptBuffer(data.data(), data.data(), 40);
    cipher->DecryptBuffer(data.data(), data.data(), 40);
    EXPECT_EQ(data, Pattern(40));
}

// Each instance is named after the CipherCase name.
INSTANTIATE_TEST_SUITE_P(AllCiphers, CipherModes, ::testing::ValuesIn(AllCiphers()),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace morvel
