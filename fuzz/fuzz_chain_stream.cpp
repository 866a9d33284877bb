// The loaders of outside bytes in the cryptography library: the chain
// stream, a random generator's state text and the compressed form. Damaged
// input may be refused with the library's errors, never crash, hang or read
// past the end; what loads must save and load again to the same thing.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "crypto/chain_stream.h"
#include "crypto/compress_zlib.h"
#include "crypto/exceptions.h"
#include "crypto/random.h"
#include "crypto/stream.h"

namespace {

using namespace morvel;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void FuzzChain(std::string_view input)
{
    try {
        TMemoryStream stream(input);
        TRef<TProtection> chain = LoadFromStream(nullptr, &stream);
        TMemoryStream again;
        SaveToStream(chain.get(), &again);
        again.SetPosition(0);
        Check(LoadFromStream(chain.get(), &again) == chain);
    } catch (const ECryptException&) {}
}

void FuzzRandomState(std::string_view input)
{
    TRef<TRandom_LFSR> random = NewRandom<TRandom_LFSR>(128, nullptr, false);
    try {
        random->LoadState(input, fmtCopy);
        const std::string text = random->SaveState(fmtCopy);
        TRef<TRandom_LFSR> copy = NewRandom<TRandom_LFSR>(128, nullptr, false);
        copy->LoadState(text, fmtCopy);
        uint8_t a[64], b[64];
        random->Fill(a, sizeof a);
        copy->Fill(b, sizeof b);
        Check(std::string_view(reinterpret_cast<char*>(a), sizeof a) ==
              std::string_view(reinterpret_cast<char*>(b), sizeof b));
    } catch (const ECryptException&) {}
}

void FuzzCompressed(std::string_view input)
{
    TRef<TCompress_ZLIB> zlib = MakeCrypt<TCompress_ZLIB>();
    zlib->Create(nullptr);
    try {
        TMemoryStream stream(input);
        zlib->ProcessStream(&stream, &stream, actDecode);
        const std::string plain(stream.View());
        zlib->ProcessStream(&stream, &stream, actEncode);
        zlib->ProcessStream(&stream, &stream, actDecode);
        Check(stream.View() == plain);
    } catch (const ECryptException&) {}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    FuzzChain(input);
    FuzzRandomState(input);
    FuzzCompressed(input);
    return 0;
}
