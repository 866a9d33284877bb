// Throughput of every hash and checksum on 8 KiB and 8 MiB buffers. Where the
// system's OpenSSL is at hand, its MD4, MD5, SHA-1 and RIPEMD-160 run in the
// same process right after ours ("peer/OpenSSL"), for comparison (run with
// OPENSSL_ia32cap=":~0x20000000" to get OpenSSL's SHA-1 without the
// processor's SHA instructions).

#include <benchmark/benchmark.h>

#include <span>
#include <string>
#include <vector>

#include "crypto/checksum.h"
#include "crypto/hash.h"
#include "crypto/hashes/haval.h"
#include "crypto/hashes/md4_family_compress.h"
#include "crypto/hashes/sapphire_hash.h"
#include "crypto/hashes/snefru.h"
#include "crypto/hashes/square_hash.h"

#ifdef MORVEL_BENCH_OPENSSL
#include <openssl/evp.h>
#include <openssl/provider.h>
#endif

namespace {

using namespace morvel;

// The one shared input is 8 MiB (8 << 20 = 8,388,608 bytes), the larger of kSizes, so every size
// in kSizes must stay at or below it for the spans taken from Buffer() to fit.
constexpr size_t kBufferSize = 8 << 20;
constexpr size_t kSizes[] = {8 << 10, 8 << 20};

// Both sizes are whole units: 8 << 10 is below 1 << 20 and prints as 8192 >> 10 = "8KiB", while 8
// << 20 prints as "8MiB". A size that is not a whole KiB or MiB would be truncated in the name.
std::string SizeText(size_t size)
{
    return size < (1 << 20) ? std::to_string(size >> 10) + "KiB" : std::to_string(size >> 20) + "MiB";
}

// The buffer is built once on first use and shared by all benchmarks, so filling 8 MiB is never
// timed. Each byte is a fixed function of its index, so every run hashes the same data.
const std::vector<uint8_t>& Buffer()
{
    static const std::vector<uint8_t> buffer = [] {
        std::vector<uint8_t> b(kBufferSize);
        for (size_t i = 0; i < b.size(); ++i)
            b[i] = static_cast<uint8_t>(i * 131 + 7);
        return b;
    }();
    return buffer;
}

void HashBuffer(benchmark::State& state, TCryptClass cls, size_t size)
{
    // The 8 KiB case hashes the first 8 KiB of the shared buffer.
    const std::span<const uint8_t> buffer(Buffer().data(), size);
    TRef<THash> hash = NewHash(cls);
    for (auto _ : state) {
        // Reset, feed and finish all run in every iteration, so each timed pass is one complete
        // digest of the whole span. Reading the first digest byte keeps the work from being
        // optimized away.
        hash->ResetDigest();
        hash->HashData(buffer.data(), static_cast<int64_t>(buffer.size()));
        hash->FinishDigest();
        benchmark::DoNotOptimize(hash->DigestBytes()[0]);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(buffer.size()));
}

// SHA-1 without the processor's SHA instructions.
void Sha1Portable(benchmark::State& state, size_t size)
{
    const std::span<const uint8_t> buffer(Buffer().data(), size);
    // This is compression state handed straight to the portable SHA-1 routine. It starts at zero
    // and is carried over between iterations, and no padding or finishing step is timed.
    uint8_t words[40] = {};
    for (auto _ : state) {
        // Only whole 64-byte blocks are passed: 8 KiB gives 128 blocks and 8 MiB gives 131,072.
        Sha1CompressPortable(words, buffer.data(), buffer.size() / 64);
        benchmark::DoNotOptimize(words[0]);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(buffer.size()));
}

#ifdef MORVEL_BENCH_OPENSSL
void OpenSslDigest(benchmark::State& state, const char* name, size_t size)
{
    const std::span<const uint8_t> buffer(Buffer().data(), size);
    // MD4 lives in the legacy provider.
    static OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    // These are function-local statics, so both providers load once per process. Loading legacy
    // explicitly keeps OpenSSL from loading the default provider on its own, which is why default
    // is loaded here as well.
    static OSSL_PROVIDER* standard = OSSL_PROVIDER_load(nullptr, "default");
    (void)legacy;
    (void)standard;
    // The digest is fetched once per benchmark run, not per iteration. A name this OpenSSL lacks
    // skips that benchmark instead of failing the whole run.
    EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
    if (!md) {
        state.SkipWithError("digest not available in this OpenSSL");
        return;
    }
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    for (auto _ : state) {
        // Init, update and final run in each iteration, as in HashBuffer, so both sides time a
        // whole digest of the same span.
        EVP_DigestInit_ex(ctx, md, nullptr);
        EVP_DigestUpdate(ctx, buffer.data(), buffer.size());
        EVP_DigestFinal_ex(ctx, digest, &length);
        benchmark::DoNotOptimize(digest[0]);
    }
    EVP_MD_CTX_free(ctx);
    EVP_MD_free(md);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(buffer.size()));
}
#endif

// This runs during static initialization, before the benchmark main lists or runs anything. The
// int result only gives the lambda a place to run.
const int kRegistered = [] {
    const struct {
        const char* Name;
        TCryptClass Class;
    } classes[] = {
        {"MD4", THash_MD4::StaticClass()},
        {"MD5", THash_MD5::StaticClass()},
        {"SHA", THash_SHA::StaticClass()},
        {"SHA1", THash_SHA1::StaticClass()},
        {"RipeMD128", THash_RipeMD128::StaticClass()},
        {"RipeMD160", THash_RipeMD160::StaticClass()},
        {"RipeMD256", THash_RipeMD256::StaticClass()},
        {"RipeMD320", THash_RipeMD320::StaticClass()},
        {"Tiger", THash_Tiger::StaticClass()},
        {"Haval128", THash_Haval128::StaticClass()},
        {"Haval160", THash_Haval160::StaticClass()},
        {"Haval192", THash_Haval192::StaticClass()},
        {"Haval224", THash_Haval224::StaticClass()},
        {"Haval256", THash_Haval256::StaticClass()},
        {"Sapphire128", THash_Sapphire128::StaticClass()},
        {"Sapphire160", THash_Sapphire160::StaticClass()},
        {"Sapphire192", THash_Sapphire192::StaticClass()},
        {"Sapphire224", THash_Sapphire224::StaticClass()},
        {"Sapphire256", THash_Sapphire256::StaticClass()},
        {"Sapphire288", THash_Sapphire288::StaticClass()},
        {"Sapphire320", THash_Sapphire320::StaticClass()},
        {"Snefru", THash_Snefru::StaticClass()},
        {"Square", THash_Square::StaticClass()},
        {"XOR16", TChecksum_XOR16::StaticClass()},
        {"XOR32", TChecksum_XOR32::StaticClass()},
        {"CRC16", TChecksum_CRC16::StaticClass()},
        {"CRC16_CCITT", TChecksum_CRC16_CCITT::StaticClass()},
        {"CRC24", TChecksum_CRC24::StaticClass()},
        {"CRC32", TChecksum_CRC32::StaticClass()},
        {"CRC32_CCITT", TChecksum_CRC32_CCITT::StaticClass()},
    };
    // Sizes form the outer loop, so every 8 KiB benchmark is listed before the 8 MiB ones, e.g.
    // "Hash/MD5/8KiB/ours" comes well before "Hash/MD5/8MiB/ours".
    for (const size_t size : kSizes) {
        const std::string suffix = "/" + SizeText(size);
        for (const auto& c : classes) {
            const std::string name = std::string("Hash/") + c.Name + suffix;
            benchmark::RegisterBenchmark((name + "/ours").c_str(), HashBuffer, c.Class, size);
#ifdef MORVEL_BENCH_OPENSSL
            // At most one of the four names matches a class, so an OpenSSL entry follows ours
            // directly, and only for these four. OpenSSL spells the RIPEMD-160 fetch name in
            // capitals, hence the rename.
            for (const char* peer : {"MD4", "MD5", "SHA1", "RipeMD160"}) {
                if (std::string(c.Name) == peer)
                    benchmark::RegisterBenchmark((name + "/peer/OpenSSL").c_str(), OpenSslDigest,
                                                 peer == std::string("RipeMD160") ? "RIPEMD160" : peer, size);
            }
#endif
        }
        // This is registered once per size, after all the classes.
        benchmark::RegisterBenchmark(("Hash/SHA1_portable" + suffix).c_str(), Sha1Portable, size);
    }
    return 0;
}();

} // namespace
