// A small CBC file coder over Crypto++, the whole-process peer of
// morvel-codec for the ciphers OpenSSL lacks: 128 KiB reads, coded in
// 8192-byte chunks, a fixed key (the key derivation is not what is timed).
//   bench_cryptopp_cbc_file CIPHER encode|decode IN OUT

#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/cryptopp_cbc.h"

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s CIPHER encode|decode IN OUT\n", argv[0]);
        return 2;
    }
    static const uint8_t key[32] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    auto cipher = morvel::bench::CryptoppCbc(argv[1], std::strcmp(argv[2], "encode") == 0, key);
    if (!cipher) {
        std::fprintf(stderr, "unknown cipher %s\n", argv[1]);
        return 2;
    }
    FILE* in = std::fopen(argv[3], "rb");
    FILE* out = std::fopen(argv[4], "wb");
    if (!in || !out) {
        std::perror("open");
        return 1;
    }
    std::vector<uint8_t> buffer(128 << 10);
    for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0;) {
        for (size_t at = 0; at + 8192 <= n; at += 8192)
            cipher->ProcessData(&buffer[at], &buffer[at], 8192);
        std::fwrite(buffer.data(), 1, n, out);
    }
    std::fclose(in);
    return std::fclose(out) == 0 ? 0 : 1;
}
