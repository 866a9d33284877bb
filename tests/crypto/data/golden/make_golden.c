/* Writes the golden encrypted files of the file-format tests from the file
 * rules alone, over OpenSSL's block functions (not our library):
 *
 *   key  = digest of the password bytes, cut to the cipher's maximum key size
 *          (Rijndael: zero-padded to 16, 24 or 32 bytes by its length);
 *   V    = E(all 0xFF); R := V;
 *   each whole block P: C = E(P xor R), R := R xor C;
 *   a final part of t < B bytes: K = E(R), C = P xor K[0..t), R := R xor K;
 *   fed in 8192-byte chunks, the register running on.
 *
 * Plain files: byte i of a file of length n is (x >> 16) & 0xFF where
 * x := x * 1103515245 + 12345 (mod 2^32) before each byte, from x = n.
 *
 * Build and run once from this folder:
 *   cc -o /tmp/make_golden make_golden.c -lcrypto && /tmp/make_golden
 */
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/aes.h>
#include <openssl/blowfish.h>
#include <openssl/md5.h>
#include <openssl/sha.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

struct Case {
    const char *file, *cipher, *hash, *password;
    size_t length;
};

static const struct Case kCases[] = {
    {"rijndael_md5.bin", "Rijndael", "MD5", "Morvel", 20000},
    {"rijndael_sha1.bin", "Rijndael", "SHA1", "correct horse", 8205},
    {"blowfish_md5.bin", "Blowfish", "MD5", "", 5},
    {"blowfish_sha1.bin", "Blowfish", "SHA1", "p\xE4ssw\xF6rd", 16389},
};

static AES_KEY aes;
static BF_KEY bf;
static size_t block;
static int isAes;

static void encrypt(unsigned char *b)
{
    if (isAes) {
        AES_encrypt(b, b, &aes);
    } else {
        BF_LONG w[2];
        w[0] = (BF_LONG)b[0] << 24 | (BF_LONG)b[1] << 16 | (BF_LONG)b[2] << 8 | b[3];
        w[1] = (BF_LONG)b[4] << 24 | (BF_LONG)b[5] << 16 | (BF_LONG)b[6] << 8 | b[7];
        BF_encrypt(w, &bf);
        for (int i = 0; i < 4; ++i) {
            b[i] = (unsigned char)(w[0] >> (24 - 8 * i));
            b[4 + i] = (unsigned char)(w[1] >> (24 - 8 * i));
        }
    }
}

int main(void)
{
    for (size_t c = 0; c < sizeof kCases / sizeof kCases[0]; ++c) {
        const struct Case *k = &kCases[c];
        unsigned char digest[20];
        size_t digestSize;
        if (strcmp(k->hash, "MD5") == 0) {
            MD5((const unsigned char *)k->password, strlen(k->password), digest);
            digestSize = 16;
        } else {
            SHA1((const unsigned char *)k->password, strlen(k->password), digest);
            digestSize = 20;
        }
        isAes = strcmp(k->cipher, "Rijndael") == 0;
        if (isAes) {
            unsigned char key[32] = {0};
            size_t n = digestSize > 32 ? 32 : digestSize;
            memcpy(key, digest, n);
            AES_set_encrypt_key(key, n <= 16 ? 128 : n <= 24 ? 192 : 256, &aes);
            block = 16;
        } else {
            BF_set_key(&bf, (int)(digestSize > 56 ? 56 : digestSize), digest);
            block = 8;
        }

        unsigned char *data = malloc(k->length + 1);
        unsigned int x = (unsigned int)k->length;
        for (size_t i = 0; i < k->length; ++i) {
            x = x * 1103515245u + 12345u;
            data[i] = (unsigned char)(x >> 16);
        }

        unsigned char r[16], t[16];
        memset(r, 0xFF, block);
        encrypt(r);
        for (size_t chunk = 0; chunk < k->length; chunk += 8192) {
            size_t size = k->length - chunk < 8192 ? k->length - chunk : 8192, at = 0;
            unsigned char *p = data + chunk;
            for (; at + block <= size; at += block) {
                for (size_t i = 0; i < block; ++i)
                    p[at + i] ^= r[i];
                encrypt(p + at);
                for (size_t i = 0; i < block; ++i)
                    r[i] ^= p[at + i];
            }
            if (at < size) {
                memcpy(t, r, block);
                encrypt(t);
                for (size_t i = 0; at + i < size; ++i)
                    p[at + i] ^= t[i];
                for (size_t i = 0; i < block; ++i)
                    r[i] ^= t[i];
            }
        }
        FILE *f = fopen(k->file, "wb");
        if (!f || fwrite(data, 1, k->length, f) != k->length || fclose(f) != 0) {
            perror(k->file);
            return 1;
        }
        free(data);
    }
    return 0;
}
