// Throughput of every hash and checksum on 1 MiB buffers. Where the system's
// OpenSSL is at hand, its MD5, SHA-1 and RIPEMD-160 run in the same process
// for comparison (run with OPENSSL_ia32cap=":~0x20000000" to get OpenSSL's
// SHA-1 without the processor's SHA instructions).

#include <benchmark/benchmark.h>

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
#endif

namespace {

using namespace morvel;

constexpr size_t kBufferSize = 1 << 20;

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

void HashBuffer(benchmark::State& state, TCryptClass cls)
{
    const auto& buffer = Buffer();
    TRef<THash> hash = NewHash(cls);
    for (auto _ : state) {
        hash->ResetDigest();
        hash->HashData(buffer.data(), static_cast<int64_t>(buffer.size()));
        hash->FinishDigest();
        benchmark::DoNotOptimize(hash->DigestBytes()[0]);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(buffer.size()));
}

// SHA-1 without the processor's SHA instructions.
void Sha1Portable(benchmark::State& state)
{
    const auto& buffer = Buffer();
    uint8_t words[40] = {};
    for (auto _ : state) {
        Sha1CompressPortable(words, buffer.data(), buffer.size() / 64);
        benchmark::DoNotOptimize(words[0]);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(buffer.size()));
}

#ifdef MORVEL_BENCH_OPENSSL
void OpenSslDigest(benchmark::State& state, const char* name)
{
    const auto& buffer = Buffer();
    EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
    if (!md) {
        state.SkipWithError("digest not available in this OpenSSL");
        return;
    }
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    for (auto _ : state) {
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
    for (const auto& c : classes)
        benchmark::RegisterBenchmark((std::string("Hash/") + c.Name).c_str(), HashBuffer, c.Class);
    benchmark::RegisterBenchmark("Hash/SHA1_portable", Sha1Portable);
#ifdef MORVEL_BENCH_OPENSSL
    benchmark::RegisterBenchmark("OpenSSL/MD5", OpenSslDigest, "MD5");
    benchmark::RegisterBenchmark("OpenSSL/SHA1", OpenSslDigest, "SHA1");
    benchmark::RegisterBenchmark("OpenSSL/RipeMD160", OpenSslDigest, "RIPEMD160");
#endif
    return 0;
}();

} // namespace
