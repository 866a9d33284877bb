// Throughput of every registered cipher in cmCTS, coded in 8192-byte chunks
// as the file driver feeds it, on 8 KiB and on 8 MiB. Where OpenSSL or
// Crypto++ has the cipher, its CBC coding of the same buffer runs right
// after ours ("peer/<library>"), so the two can be read side by side.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/crypto_peers.h"
#include "crypto/cipher.h"
#include "crypto/registry.h"

namespace morvel {
namespace {

constexpr int64_t kSizes[] = {8 << 10, 8 << 20};

std::string SizeText(int64_t size)
{
    return size < (1 << 20) ? std::to_string(size >> 10) + "KiB" : std::to_string(size >> 20) + "MiB";
}

void Code(benchmark::State& state, TCryptClass cls, bool encrypt, int64_t size)
{
    TRef<TCipher> cipher = NewCipher(cls, "benchmark password");
    std::vector<uint8_t> buffer(static_cast<size_t>(size), 0x5A);
    for (auto _ : state) {
        cipher->RestartChain();
        for (int64_t at = 0; at < size; at += kCodingChunkSize) {
            if (encrypt)
                cipher->EncryptBuffer(&buffer[at], &buffer[at], kCodingChunkSize);
            else
                cipher->DecryptBuffer(&buffer[at], &buffer[at], kCodingChunkSize);
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * size);
}

void CodePeer(benchmark::State& state, const bench::Peer& peer, bool encrypt, int64_t size)
{
    bench::PeerCoder coder = peer.Make(encrypt);
    if (!coder) {
        state.SkipWithError("the peer library lacks this cipher");
        return;
    }
    std::vector<uint8_t> buffer(static_cast<size_t>(size), 0x5A);
    for (auto _ : state) {
        for (int64_t at = 0; at < size; at += kCodingChunkSize)
            coder(&buffer[at], kCodingChunkSize);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * size);
}

const bool kRegistered = [] {
    for (const TClassListing& line : ListRegisteredClasses(TCipher::StaticClass(), nullptr, lmDisplayName)) {
        const TCryptClass cls = line.Class;
        const bench::Peer peer = bench::PeerOf(line.Text);
        for (const bool encrypt : {true, false}) {
            for (const int64_t size : kSizes) {
                const std::string name =
                    std::string(encrypt ? "Encrypt/" : "Decrypt/") + line.Text + "/" + SizeText(size) + "/";
                benchmark::RegisterBenchmark((name + "ours").c_str(), [=](benchmark::State& s) {
                    Code(s, cls, encrypt, size);
                })->Unit(benchmark::kMicrosecond);
                if (!peer.Library.empty())
                    benchmark::RegisterBenchmark((name + "peer/" + peer.Library).c_str(), [=](benchmark::State& s) {
                        CodePeer(s, peer, encrypt, size);
                    })->Unit(benchmark::kMicrosecond);
            }
        }
    }
    return true;
}();

} // namespace
} // namespace morvel
