// MARS (IBM, 1998) with the key expansion of the first-round submission,
// which takes keys of up to 39 words. Words are little-endian.

#include "crypto/ciphers/mars.h"

#include <cstring>

#include "crypto/bit_ops.h"
#include "crypto/chain_run.h"
#include "crypto/secure_buffer.h"

namespace morvel {

namespace mars {

// The published S-box: words 5i..5i+4 are SHA-1 of the little-endian words
// (5i, 0xB7E15162, 0x243F6A88, 0x02917D59), read little-endian, except
// entries 17, 67, 76, 131, 147, 210, 297, 351 and 420, which the designers
// changed afterwards.
// clang-format off
const uint32_t kS[512] = {
    0x09D0C479, 0x28C8FFE0, 0x84AA6C39, 0x9DAD7287, 0x7DFF9BE3, 0xD4268361,
    0xC96DA1D4, 0x7974CC93, 0x85D0582E, 0x2A4B5705, 0x1CA16A62, 0xC3BD279D,
    0x0F1F25E5, 0x5160372F, 0xC695C1FB, 0x4D7FF1E4, 0xAE5F6BF4, 0x0D72EE46,
    0xFF23DE8A, 0xB1CF8E83, 0xF14902E2, 0x3E981E42, 0x8BF53EB6, 0x7F4BF8AC,
    0x83631F83, 0x25970205, 0x76AFE784, 0x3A7931D4, 0x4F846450, 0x5C64C3F6,
    0x210A5F18, 0xC6986A26, 0x28F4E826, 0x3A60A81C, 0xD340A664, 0x7EA820C4,
    0x526687C5, 0x7EDDD12B, 0x32A11D1D, 0x9C9EF086, 0x80F6E831, 0xAB6F04AD,
    0x56FB9B53, 0x8B2E095C, 0xB68556AE, 0xD2250B0D, 0x294A7721, 0xE21FB253,
    0xAE136749, 0xE82AAE86, 0x93365104, 0x99404A66, 0x78A784DC, 0xB69BA84B,
    0x04046793, 0x23DB5C1E, 0x46CAE1D6, 0x2FE28134, 0x5A223942, 0x1863CD5B,
    0xC190C6E3, 0x07DFB846, 0x6EB88816, 0x2D0DCC4A, 0xA4CCAE59, 0x3798670D,
    0xCBFA9493, 0x4F481D45, 0xEAFC8CA8, 0xDB1129D6, 0xB0449E20, 0x0F5407FB,
    0x6167D9A8, 0xD1F45763, 0x4DAA96C3, 0x3BEC5958, 0xABABA014, 0xB6CCD201,
    0x38D6279F, 0x02682215, 0x8F376CD5, 0x092C237E, 0xBFC56593, 0x32889D2C,
    0x854B3E95, 0x05BB9B43, 0x7DCD5DCD, 0xA02E926C, 0xFAE527E5, 0x36A1C330,
    0x3412E1AE, 0xF257F462, 0x3C4F1D71, 0x30A2E809, 0x68E5F551, 0x9C61BA44,
    0x5DED0AB8, 0x75CE09C8, 0x9654F93E, 0x698C0CCA, 0x243CB3E4, 0x2B062B97,
    0x0F3B8D9E, 0x00E050DF, 0xFC5D6166, 0xE35F9288, 0xC079550D, 0x0591AEE8,
    0x8E531E74, 0x75FE3578, 0x2F6D829A, 0xF60B21AE, 0x95E8EB8D, 0x6699486B,
    0x901D7D9B, 0xFD6D6E31, 0x1090ACEF, 0xE0670DD8, 0xDAB2E692, 0xCD6D4365,
    0xE5393514, 0x3AF345F0, 0x6241FC4D, 0x460DA3A3, 0x7BCF3729, 0x8BF1D1E0,
    0x14AAC070, 0x1587ED55, 0x3AFD7D3E, 0xD2F29E01, 0x29A9D1F6, 0xEFB10C53,
    0xCF3B870F, 0xB414935C, 0x664465ED, 0x024ACAC7, 0x59A744C1, 0x1D2936A7,
    0xDC580AA6, 0xCF574CA8, 0x040A7A10, 0x6CD81807, 0x8A98BE4C, 0xACCEA063,
    0xC33E92B5, 0xD1E0E03D, 0xB322517E, 0x2092BD13, 0x386B2C4A, 0x52E8DD58,
    0x58656DFB, 0x50820371, 0x41811896, 0xE337EF7E, 0xD39FB119, 0xC97F0DF6,
    0x68FEA01B, 0xA150A6E5, 0x55258962, 0xEB6FF41B, 0xD7C9CD7A, 0xA619CD9E,
    0xBCF09576, 0x2672C073, 0xF003FB3C, 0x4AB7A50B, 0x1484126A, 0x487BA9B1,
    0xA64FC9C6, 0xF6957D49, 0x38B06A75, 0xDD805FCD, 0x63D094CF, 0xF51C999E,
    0x1AA4D343, 0xB8495294, 0xCE9F8E99, 0xBFFCD770, 0xC7C275CC, 0x378453A7,
    0x7B21BE33, 0x397F41BD, 0x4E94D131, 0x92CC1F98, 0x5915EA51, 0x99F861B7,
    0xC9980A88, 0x1D74FD5F, 0xB0A495F8, 0x614DEED0, 0xB5778EEA, 0x5941792D,
    0xFA90C1F8, 0x33F824B4, 0xC4965372, 0x3FF6D550, 0x4CA5FEC0, 0x8630E964,
    0x5B3FBBD6, 0x7DA26A48, 0xB203231A, 0x04297514, 0x2D639306, 0x2EB13149,
    0x16A45272, 0x532459A0, 0x8E5F4872, 0xF966C7D9, 0x07128DC0, 0x0D44DB62,
    0xAFC8D52D, 0x06316131, 0xD838E7CE, 0x1BC41D00, 0x3A2E8C0F, 0xEA83837E,
    0xB984737D, 0x13BA4891, 0xC4F8B949, 0xA6D6ACB3, 0xA215CDCE, 0x8359838B,
    0x6BD1AA31, 0xF579DD52, 0x21B93F93, 0xF5176781, 0x187DFDDE, 0xE94AEB76,
    0x2B38FD54, 0x431DE1DA, 0xAB394825, 0x9AD3048F, 0xDFEA32AA, 0x659473E3,
    0x623F7863, 0xF3346C59, 0xAB3AB685, 0x3346A90B, 0x6B56443E, 0xC6DE01F8,
    0x8D421FC0, 0x9B0ED10C, 0x88F1A1E9, 0x54C1F029, 0x7DEAD57B, 0x8D7BA426,
    0x4CF5178A, 0x551A7CCA, 0x1A9A5F08, 0xFCD651B9, 0x25605182, 0xE11FC6C3,
    0xB6FD9676, 0x337B3027, 0xB7C8EB14, 0x9E5FD030, 0x6B57E354, 0xAD913CF7,
    0x7E16688D, 0x58872A69, 0x2C2FC7DF, 0xE389CCC6, 0x30738DF1, 0x0824A734,
    0xE1797A8B, 0xA4A8D57B, 0x5B5D193B, 0xC8A8309B, 0x73F9A978, 0x73398D32,
    0x0F59573E, 0xE9DF2B03, 0xE8A5B6C8, 0x848D0704, 0x98DF93C2, 0x720A1DC3,
    0x684F259A, 0x943BA848, 0xA6370152, 0x863B5EA3, 0xD17B978B, 0x6D9B58EF,
    0x0A700DD4, 0xA73D36BF, 0x8E6A0829, 0x8695BC14, 0xE35B3447, 0x933AC568,
    0x8894B022, 0x2F511C27, 0xDDFBCC3C, 0x006662B6, 0x117C83FE, 0x4E12B414,
    0xC2BCA766, 0x3A2FEC10, 0xF4562420, 0x55792E2A, 0x46F5D857, 0xCEDA25CE,
    0xC3601D3B, 0x6C00AB46, 0xEFAC9C28, 0xB3C35047, 0x611DFEE3, 0x257C3207,
    0xFDD58482, 0x3B14D84F, 0x23BECB64, 0xA075F3A3, 0x088F8EAD, 0x07ADF158,
    0x7796943C, 0xFACABF3D, 0xC09730CD, 0xF7679969, 0xDA44E9ED, 0x2C854C12,
    0x35935FA3, 0x2F057D9F, 0x690624F8, 0x1CB0BAFD, 0x7B0DBDC6, 0x810F23BB,
    0xFA929A1A, 0x6D969A17, 0x6742979B, 0x74AC7D05, 0x010E65C4, 0x86A3D963,
    0xF907B5A0, 0xD0042BD3, 0x158D7D03, 0x287A8255, 0xBBA8366F, 0x096EDC33,
    0x21916A7B, 0x77B56B86, 0x951622F9, 0xA6C5E650, 0x8CEA17D1, 0xCD8C62BC,
    0xA3D63433, 0x358A68FD, 0x0F9B9D3C, 0xD6AA295B, 0xFE33384A, 0xC000738E,
    0xCD67EB2F, 0xE2EB6DC2, 0x97338B02, 0x06C9F246, 0x419CF1AD, 0x2B83C045,
    0x3723F18A, 0xCB5B3089, 0x160BEAD7, 0x5D494656, 0x35F8A74B, 0x1E4E6C9E,
    0x000399BD, 0x67466880, 0xB4174831, 0xACF423B2, 0xCA815AB3, 0x5A6395E7,
    0x302A67C5, 0x8BDB446B, 0x108F8FA4, 0x10223EDA, 0x92B8B48B, 0x7F38D0EE,
    0xAB2701D4, 0x0262D415, 0xAF224A30, 0xB3D88ABA, 0xF8B2C3AF, 0xDAF7EF70,
    0xCC97D3B7, 0xE9614B6C, 0x2BAEBFF4, 0x70F687CF, 0x386C9156, 0xCE092EE5,
    0x01E87DA6, 0x6CE91E6A, 0xBB7BCC84, 0xC7922C20, 0x9D3B71FD, 0x060E41C6,
    0xD7590F15, 0x4E03BB47, 0x183C198E, 0x63EEB240, 0x2DDBF49A, 0x6D5CBA54,
    0x923750AF, 0xF9E14236, 0x7838162B, 0x59726C72, 0x81B66760, 0xBB2926C1,
    0x48A0CE0D, 0xA6C0496D, 0xAD43507B, 0x718D496A, 0x9DF057AF, 0x44B1BDE6,
    0x054356DC, 0xDE7CED35, 0xD51A138B, 0x62088CC9, 0x35830311, 0xC96EFCA2,
    0x686F86EC, 0x8E77CB68, 0x63E1D6B8, 0xC80F9778, 0x79C491FD, 0x1B4C67F2,
    0x72698D7D, 0x5E368C31, 0xF7D95E2E, 0xA1D3493F, 0xDCD9433E, 0x896F1552,
    0x4BC4CA7A, 0xA6D1BAF4, 0xA5A96DCC, 0x0BEF8B46, 0xA169FDA7, 0x74DF40B7,
    0x4E208804, 0x9A756607, 0x038E87C8, 0x20211E44, 0x8B7AD4BF, 0xC6403F35,
    0x1848E36D, 0x80BDB038, 0x1E62891C, 0x643D2107, 0xBF04D6F8, 0x21092C8C,
    0xF644F389, 0x0778404E, 0x7B78ADB8, 0xA2C52D53, 0x42157ABE, 0xA2253E2E,
    0x7BF3F4AE, 0x80F594F9, 0x953194E7, 0x77EB92ED, 0xB3816930, 0xDA8D9336,
    0xBF447469, 0xF26D9483, 0xEE6FAED5, 0x71371235, 0xDE425F73, 0xB4E59F43,
    0x7DBE2D4E, 0x2D37B185, 0x49DC9A63, 0x98C39D98, 0x1301C9A2, 0x389B1BBF,
    0x0C18588D, 0xA421C1BA, 0x7AA3865C, 0x71E08558, 0x3C5CFCAA, 0x7D239CA4,
    0x0297D9DD, 0xD7DC2830, 0x4B37802B, 0x7428AB54, 0xAEEE0347, 0x4B3FBB85,
    0x692F2F08, 0x134E578E, 0x36D9E0BF, 0xAE8B5FCF, 0xEDB93ECF, 0x2B27248E,
    0x170EB1EF, 0x7DC57FD6, 0x1E760F16, 0xB1136601, 0x864E1B9B, 0xD7EA7319,
    0x3AB871BD, 0xCFA4D76F, 0xE31BD782, 0x0DBEB469, 0xABB96061, 0x5370F85D,
    0xFFB07E37, 0xDA30D0FB, 0xEBC977B6, 0x0B98B40F, 0x3A4D0FE6, 0xDF4FC26B,
    0x159CF22A, 0xC298D6E2, 0x2B78EF6A, 0x61A94AC0, 0xAB561187, 0x14EEA0F0,
    0xDF0D4164, 0x19AF70EE,
};
// clang-format on

} // namespace mars

namespace {

using mars::kS;

// Forty schedule words: 0 to 3 whiten the input, the pairs 4,5 up to 34,35 key the sixteen core
// rounds (the odd word of each pair is the multiplier), and 36 to 39 whiten the output.
constexpr int kKeyWords = 40;
static_assert(kKeyWords * 4 == TCipher_Mars::ClassSizes().KeyScheduleSize);

// Byte i of the word, counted from the least significant, so i = 3 gives bits 24 to 31.
inline uint32_t Byte(uint32_t word, int i) noexcept
{
    return (word >> (8 * i)) & 0xFF;
}

// The E-function of the keyed core: returns L, M and R.
inline void E(uint32_t in, uint32_t k1, uint32_t k2, uint32_t& l, uint32_t& m, uint32_t& r) noexcept
{
    // M is the input plus the additive key; its low nine bits pick one of the 512 S-box words that
    // starts L.
    m = in + k1;
    // R is the input turned by 13, times the multiplicative key, turned by 5, so its low five bits
    // are the top five bits of the product and set how far M turns.
    r = RotateLeft(RotateLeft(in, 13) * k2, 5);
    l = kS[m & 511];
    m = RotateLeft(m, r & 31);
    // L takes R twice, before and after R turns by another 5 bits, and is then turned by the new
    // low five bits of R.
    l ^= r;
    r = RotateLeft(r, 5);
    l ^= r;
    l = RotateLeft(l, r & 31);
}

// Four data words; RotateForward moves each word one place down and the first to the end, so d[0]
// becomes the next round's source, and RotateBack undoes exactly one such step.
struct Words {
    uint32_t d[4];
    void RotateForward() noexcept
    {
        const uint32_t first = d[0];
        d[0] = d[1], d[1] = d[2], d[2] = d[3], d[3] = first;
    }
    void RotateBack() noexcept
    {
        const uint32_t last = d[3];
        d[3] = d[2], d[2] = d[1], d[1] = d[0], d[0] = last;
    }
};

// Bits of W that lie inside a run of ten or more equal bits, not at either
// end of the run, and in positions 2 to 30.
uint32_t RunMask(uint32_t w) noexcept
{
    uint32_t mask = 0;
    int start = 0;
    // start marks where the current run of equal bits began; at i = 32 the test stops before any
    // shift by 32, which would be undefined, and closes the last run.
    for (int i = 1; i <= 32; ++i) {
        if (i == 32 || ((w >> i) & 1) != ((w >> start) & 1)) {
            // The run covers start to i - 1; only its inner bits start + 1 to i - 2 are marked.
            // E.g. w = 0xFFF: bits 0 to 11 form a run of 12, marking 1 to 10, and bits 12 to 31 a
            // run of 20, marking 13 to 30.
            if (i - start >= 10)
                for (int l = start + 1; l < i - 1; ++l)
                    mask |= 1u << l;
            start = i;
        }
    }
    // Bits 0, 1 and 31 are never kept, so for 0xFFF the result holds bits 2 to 10 and 13 to 30.
    return mask & 0x7FFFFFFC;
}

// Init with key bytes 0, 1, 2, ... (32 or the maximum, if smaller) and no
// vector, then cmCTS encryption of the bytes 0..31.
// clang-format off
constexpr uint8_t kSelfTest[32] = {
    0xEE, 0x58, 0xE6, 0x63, 0x54, 0xB1, 0x8A, 0xAB,
    0x8D, 0xDB, 0xD1, 0x1D, 0xA1, 0x20, 0xDC, 0x02,
    0x39, 0xFF, 0xFA, 0x16, 0xE5, 0x40, 0x1C, 0x62,
    0xF0, 0x89, 0x64, 0x32, 0xF6, 0x3E, 0x29, 0x91,
};
// clang-format on

// One block over its little-endian words, every loop unrolled so that the
// word rotations become renaming.
// The chain keeps these words in a vector register: the rounds need every
// general register.
inline void EncryptWords(const uint32_t* k, TChainWords<16, true>& x) noexcept
{
    Words w;
    // Pre-whitening adds key words 0 to 3 to the input words.
    for (int i = 0; i < 4; ++i)
        w.d[i] = x.LE(i) + k[i];
    uint32_t* d = w.d;
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
        // Forward mixing: byte 0 of the source is xored into d[1] through the lower 256 S-box
        // words and byte 1 added through the upper 256, byte 2 is added to d[2] and byte 3 xored
        // into d[3] through the upper half.
        d[1] ^= kS[Byte(d[0], 0)];
        d[1] += kS[256 + Byte(d[0], 1)];
        d[2] += kS[Byte(d[0], 2)];
        d[3] ^= kS[256 + Byte(d[0], 3)];
        d[0] = RotateRight(d[0], 24);
        // Rounds 0 and 4 also add d[3] to the source, rounds 1 and 5 add d[1]; DecryptWords
        // subtracts these before undoing the lookups.
        if (i == 0 || i == 4)
            d[0] += d[3];
        if (i == 1 || i == 5)
            d[0] += d[1];
        w.RotateForward();
    }
#pragma GCC unroll 16
    // Keyed core: round i uses key words 2i + 4 and 2i + 5, so round 0 uses 4 and 5 and round 15
    // uses 34 and 35.
    for (int i = 0; i < 16; ++i) {
        uint32_t l, m, r;
        E(d[0], k[2 * i + 4], k[2 * i + 5], l, m, r);
        // The source turns by 13 only after E has read it, and E derives its own rotation from the
        // unturned value.
        d[0] = RotateLeft(d[0], 13);
        d[2] += m;
        // The first eight rounds add L to d[1] and xor R into d[3], the last eight swap these
        // targets; M always goes to d[2].
        if (i < 8) {
            d[1] += l;
            d[3] ^= r;
        } else {
            d[3] += l;
            d[1] ^= r;
        }
        w.RotateForward();
    }
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
        // Backward mixing subtracts d[3] in rounds 2 and 6 and d[1] in rounds 3 and 7 before its
        // lookups, whose bytes and S-box halves mirror the forward phase; the source then turns
        // left by 24.
        if (i == 2 || i == 6)
            d[0] -= d[3];
        if (i == 3 || i == 7)
            d[0] -= d[1];
        d[1] ^= kS[256 + Byte(d[0], 0)];
        d[2] -= kS[Byte(d[0], 3)];
        d[3] -= kS[256 + Byte(d[0], 2)];
        d[3] ^= kS[Byte(d[0], 1)];
        d[0] = RotateLeft(d[0], 24);
        w.RotateForward();
    }
    // Post-whitening subtracts key words 36 to 39.
    for (int i = 0; i < 4; ++i)
        x.SetLE(i, d[i] - k[36 + i]);
}

inline void DecryptWords(const uint32_t* k, TChainWords<16, true>& x) noexcept
{
    Words w;
    // Every step of EncryptWords is undone in reverse order: post-whitening is added back first
    // and keys 0 to 3 are subtracted last.
    for (int i = 0; i < 4; ++i)
        w.d[i] = x.LE(i) + k[36 + i];
    uint32_t* d = w.d;
#pragma GCC unroll 8
    for (int i = 7; i >= 0; --i) {
        // Each round first turns the words back, so d[0] is again the source that encryption's
        // round i used, then reverses that round's steps with the opposite operations.
        w.RotateBack();
        d[0] = RotateRight(d[0], 24);
        d[3] ^= kS[Byte(d[0], 1)];
        d[3] += kS[256 + Byte(d[0], 2)];
        d[2] += kS[Byte(d[0], 3)];
        d[1] ^= kS[256 + Byte(d[0], 0)];
        if (i == 3 || i == 7)
            d[0] += d[1];
        if (i == 2 || i == 6)
            d[0] += d[3];
    }
#pragma GCC unroll 16
    for (int i = 15; i >= 0; --i) {
        w.RotateBack();
        // Turning the source back by 13 before E gives E the input it had during encryption, hence
        // the same L, M and R.
        d[0] = RotateRight(d[0], 13);
        uint32_t l, m, r;
        E(d[0], k[2 * i + 4], k[2 * i + 5], l, m, r);
        d[2] -= m;
        if (i < 8) {
            d[1] -= l;
            d[3] ^= r;
        } else {
            d[3] -= l;
            d[1] ^= r;
        }
    }
#pragma GCC unroll 8
    for (int i = 7; i >= 0; --i) {
        w.RotateBack();
        // The extra additions are taken off before the source turns back left by 24, because
        // encryption made them after its right turn.
        if (i == 1 || i == 5)
            d[0] -= d[1];
        if (i == 0 || i == 4)
            d[0] -= d[3];
        d[0] = RotateLeft(d[0], 24);
        d[3] ^= kS[256 + Byte(d[0], 3)];
        d[2] -= kS[Byte(d[0], 2)];
        d[1] -= kS[256 + Byte(d[0], 1)];
        d[1] ^= kS[Byte(d[0], 0)];
    }
    for (int i = 0; i < 4; ++i)
        x.SetLE(i, d[i] - k[i]);
}

} // namespace

const uint8_t* TCipher_Mars::SelfTestData() noexcept
{
    return kSelfTest;
}

void TCipher_Mars::Init(const void* key, int32_t size, const void* iv)
{
    BeginInit(size);
    // An empty key counts as one zero word, as the expansion cycles over the
    // key words.
    uint32_t k[39] = {};
    // n is the key length in words, rounded up: 5 bytes give n = 2 and 0 bytes give 1.
    const int n = size > 0 ? (size + 3) / 4 : 1;
    // Bytes are packed little-endian: byte i goes to word i / 4 at bit 8 * (i % 4), so byte 4
    // lands in the low eight bits of word 1; the array holds 39 words, the most the expansion
    // reads.
    for (int i = 0; i < size; ++i)
        k[i / 4] |= uint32_t(static_cast<const uint8_t*>(key)[i]) << (8 * (i % 4));

    // t[0..6] are T[-7..-1].
    uint32_t t[47];
    // The seven words before T[0] start as the first seven S-box words.
    std::memcpy(t, kS, 7 * sizeof(uint32_t));
    // T[i] = ((T[i-7] xor T[i-2]) turned left 3) xor key word i mod n xor i for i = 0 to 38; a
    // short key repeats, so n = 2 feeds words 0, 1, 0, 1 and so on.
    for (int i = 0; i < 39; ++i)
        t[i + 7] = RotateLeft(t[i] ^ t[i + 5], 3) ^ k[i % n] ^ static_cast<uint32_t>(i);
    // T[39] is the key length in words, completing the 40-word table.
    t[46] = static_cast<uint32_t>(n);
    // Seven stirring passes: each T[i] for i = 1 to 39 adds the S-box word picked by the low nine
    // bits of its already updated predecessor and turns left 9; T[0] goes last, using T[39] from
    // the same pass.
    for (int j = 0; j < 7; ++j) {
        for (int i = 1; i < 40; ++i)
            t[i + 7] = RotateLeft(t[i + 7] + kS[t[i + 6] & 511], 9);
        t[7] = RotateLeft(t[7] + kS[t[46] & 511], 9);
    }
    auto* out = &ScheduleAs<uint32_t>();
    // Words are stored at 7i mod 40; since 7 and 40 share no factor each slot is written once,
    // e.g. T[6] lands in slot 2.
    for (int i = 0; i < kKeyWords; ++i)
        out[(7 * i) % kKeyWords] = t[i + 7];
    // The packed key and the temporary table are wiped before the multiplier fix-up, which reads
    // only the stored schedule.
    SecureWipe(k, sizeof k);
    SecureWipe(t, sizeof t);

    // Multiplication keys must not hold long runs of equal bits.
    for (int i = 5; i <= 35; i += 2) {
        // Each odd word from 5 to 35 is an E multiplier; its low two bits are forced to 1.
        const uint32_t w = out[i] | 3;
        // p is one of the S-box words 265 to 268, chosen by the word's low two bits before forcing
        // and turned by the low five bits of the word before it.
        const uint32_t p = RotateLeft(kS[265 + (out[i] & 3)], out[i - 1] & 31);
        // p flips only bits inside long runs; bits 0, 1 and 31 lie outside RunMask, so the forced
        // low bits stay set.
        out[i] = w ^ (p & RunMask(w));
    }
    EndInit(iv);
}

void TCipher_Mars::EncryptBlock(void* block)
{
    // One 16-byte block is encrypted in place through the same word routine the chain uses.
    TChainWords<16, true> w;
    w.Load(static_cast<uint8_t*>(block));
    EncryptWords(&ScheduleAs<uint32_t>(), w);
    w.Store(static_cast<uint8_t*>(block));
}

void TCipher_Mars::DecryptBlock(void* block)
{
    TChainWords<16, true> w;
    w.Load(static_cast<uint8_t*>(block));
    DecryptWords(&ScheduleAs<uint32_t>(), w);
    w.Store(static_cast<uint8_t*>(block));
}

bool TCipher_Mars::EncryptChain(uint8_t* data, int64_t count, bool cts)
{
    // The chain runner gets 16-byte blocks and the schedule pointer captured by value in the
    // lambda; the method always reports true.
    const auto* k = &ScheduleAs<uint32_t>();
    EncryptChainRun<16>(data, count, cts, ChainRegister(), [k](TChainWords<16, true>& w) { EncryptWords(k, w); });
    return true;
}

bool TCipher_Mars::DecryptChain(uint8_t* data, int64_t count, bool cts)
{
    // Same as EncryptChain, but with the decrypting word routine.
    const auto* k = &ScheduleAs<uint32_t>();
    DecryptChainRun<16>(data, count, cts, ChainRegister(), [k](TChainWords<16, true>& w) { DecryptWords(k, w); });
    return true;
}

} // namespace morvel
