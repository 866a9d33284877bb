// Throughput of every registered cipher in cmCTS on an 8 MiB buffer, coded
// in 8192-byte chunks as the file driver feeds it.

#include <benchmark/benchmark.h>

#include <vector>

#include "crypto/cipher.h"
#include "crypto/registry.h"

namespace morvel {
namespace {

constexpr int64_t kBufferSize = 8 << 20;

void Code(benchmark::State& state, TCryptClass cls, bool encrypt)
{
    TRef<TCipher> cipher = NewCipher(cls, "benchmark password");
    std::vector<uint8_t> buffer(kBufferSize, 0x5A);
    for (auto _ : state) {
        cipher->RestartChain();
        for (int64_t at = 0; at < kBufferSize; at += kCodingChunkSize) {
            if (encrypt)
                cipher->EncryptBuffer(&buffer[at], &buffer[at], kCodingChunkSize);
            else
                cipher->DecryptBuffer(&buffer[at], &buffer[at], kCodingChunkSize);
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * kBufferSize);
}

const bool kRegistered = [] {
    for (const TClassListing& line : ListRegisteredClasses(TCipher::StaticClass(), nullptr, lmDisplayName)) {
        const TCryptClass cls = line.Class;
        benchmark::RegisterBenchmark(("Encrypt/" + line.Text).c_str(), [cls](benchmark::State& s) {
            Code(s, cls, true);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Decrypt/" + line.Text).c_str(), [cls](benchmark::State& s) {
            Code(s, cls, false);
        })->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace
} // namespace morvel
