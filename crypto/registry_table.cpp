// The library's start-up registration: one explicit ordered table. The
// dialogs list algorithms in exactly this order, so rows are added here in
// their place, never by static initialisers elsewhere.
//
// To add a class: include its header in the block of its kind below and
// replace its marker line with a row
//     {TCipher_Blowfish::StaticClass(), "Blowfish", ""},
// A class that is entered into the class list without a registry line goes
// into kClassListOnly.

#include <initializer_list>
#include <string_view>

#include "crypto/crypt_object.h"
#include "crypto/registry.h"

// Ciphers (headers)
#include "crypto/ciphers/blowfish.h"
#include "crypto/ciphers/cast256.h"
#include "crypto/ciphers/idea.h"
#include "crypto/ciphers/mars.h"
#include "crypto/ciphers/rc4.h"
#include "crypto/ciphers/rc6.h"
#include "crypto/ciphers/rijndael.h"
#include "crypto/ciphers/sapphire.h"
#include "crypto/ciphers/scop.h"
#include "crypto/ciphers/square.h"
#include "crypto/ciphers/twofish.h"
// Hashes and checksums (headers)
#include "crypto/checksum.h"
#include "crypto/hash.h"
// String formats, compression, random generators, password manager (headers)
#include "crypto/string_format.h"
#include "crypto/string_format_rfc1760.h"
#include "crypto/string_formats.h"

namespace morvel::detail {

namespace {

struct TRegistryRow {
    TCryptClass Class;
    std::string_view Name;
    std::string_view Description;
};

} // namespace

// Runs once, on the first use of the class list or the registry.
void RegisterLibraryClasses()
{
    // The password manager and the two cache classes enter the class list
    // without a registry line.
    // clang-format off
    const std::initializer_list<TCryptClass> kClassListOnly = {
        // TPasswordManager, cache classes
    };
    // clang-format on
    for (TCryptClass cls : kClassListOnly)
        AddRegisteredClass(cls);

    // The seven base string formats, each under its short class name with its
    // display name as description: StringFormat, HEX, HEXL, MIME64, PGP, UU, XX.
    // Then the word format RFC1760, and TCompress_ZLIB into the class list.
    RegisterStringFormats({TStringFormat::StaticClass(), TStringFormat_HEX::StaticClass(),
                           TStringFormat_HEXL::StaticClass(), TStringFormat_MIME64::StaticClass(),
                           TStringFormat_PGP::StaticClass(), TStringFormat_UU::StaticClass(),
                           TStringFormat_XX::StaticClass()});
    RegisterStringFormats({TStringFormat_RFC1760::StaticClass()});

    // clang-format off
    const std::initializer_list<TRegistryRow> kRegistryTable = {
        // Ciphers
        // TCipher_3Way             "3Way"
        {TCipher_Blowfish::StaticClass(), "Blowfish", ""},
        // TCipher_Cast128          "Cast 128"
        {TCipher_Cast256::StaticClass(), "Cast 256", "Patented"},
        // TCipher_1DES             "DES Single 8byte"
        // TCipher_2DES             "DES Double 8byte"
        // TCipher_2DDES            "DES Double 16byte"
        // TCipher_3DES             "DES Triple 8byte"
        // TCipher_3DDES            "DES Triple 16byte"
        // TCipher_3TDES            "DES Triple 24byte"
        // TCipher_DESX             "DESX"
        // TCipher_Diamond2         "Diamond II"
        // TCipher_Diamond2Lite     "Diamond II Lite"
        // TCipher_FROG             "FROG"
        // TCipher_Gost             "Gost"
        {TCipher_IDEA::StaticClass(), "IDEA", "free for non-commercial"},
        {TCipher_Mars::StaticClass(), "Mars", "AES Candidate Round 2"},
        // TCipher_Misty            "Misty 1"           "free for non-commercial"
        // TCipher_NewDES           "NewDES"
        // TCipher_Q128             "Q128"
        // TCipher_RC2              "RC2"
        {TCipher_RC4::StaticClass(), "RC4", ""},
        // TCipher_RC5              "RC5"
        {TCipher_RC6::StaticClass(), "RC6", "AES Candidate Round 2"},
        {TCipher_Rijndael::StaticClass(), "Rijndael", "AES Candidate Round 2"},
        // TCipher_SAFER_K40        "SAFER-K40"
        // TCipher_SAFER_SK40       "SAFER-SK40"        "Keyscheduling"
        // TCipher_SAFER_K64        "SAFER-K64"
        // TCipher_SAFER_SK64       "SAFER-SK64"        "Keyscheduling"
        // TCipher_SAFER_K128       "SAFER-K128"
        // TCipher_SAFER_SK128      "SAFER-SK128"       "Keyscheduling"
        {TCipher_Sapphire::StaticClass(), "Sapphire II", ""},
        {TCipher_SCOP::StaticClass(), "SCOP", ""},
        // TCipher_Shark            "Shark"
        // TCipher_Skipjack         "Skipjack"
        {TCipher_Square::StaticClass(), "Square", ""},
        // TCipher_TEA              "TEA"
        // TCipher_TEAN             "TEA extended"
        {TCipher_Twofish::StaticClass(), "Twofish", "AES Candidate Round 2"},
        // (TCipher_SAFER itself is not registered.)

        // Hashes
        {THash_MD4::StaticClass(), "Message Digest 4", ""},
        {THash_MD5::StaticClass(), "Message Digest 5", ""},
        {THash_SHA::StaticClass(), "Secure Hash Algorithm", ""},
        {THash_SHA1::StaticClass(), "Secure Hash Algorithm 1", ""},
        {THash_RipeMD128::StaticClass(), "Ripe Message Digest 128", ""},
        {THash_RipeMD160::StaticClass(), "Ripe Message Digest 160", ""},
        {THash_RipeMD256::StaticClass(), "Ripe Message Digest 256", ""},
        {THash_RipeMD320::StaticClass(), "Ripe Message Digest 320", ""},
        // THash_Haval128           "Haval-128"
        // THash_Haval160           "Haval-160"
        // THash_Haval192           "Haval-192"
        // THash_Haval224           "Haval-224"
        // THash_Haval256           "Haval-256"
        // THash_Sapphire128        "Sapphire II-128"
        // THash_Sapphire160        "Sapphire II-160"
        // THash_Sapphire192        "Sapphire II-192"
        // THash_Sapphire224        "Sapphire II-224"
        // THash_Sapphire256        "Sapphire II-256"
        // THash_Sapphire288        "Sapphire II-288"
        // THash_Sapphire320        "Sapphire II-320"
        // THash_Snefru             "Snefru-256"
        // THash_Square             "Square"
        {THash_Tiger::StaticClass(), "Tiger", ""},

        // Checksums
        {TChecksum_XOR16::StaticClass(), "XOR-16", ""},
        {TChecksum_XOR32::StaticClass(), "XOR-32", ""},
        {TChecksum_CRC10::StaticClass(), "CRC-10", ""},
        {TChecksum_CRC12::StaticClass(), "CRC-12", ""},
        {TChecksum_CRC16_ZModem::StaticClass(), "CRC-16 ZModem", ""},
        {TChecksum_CRC32_ZModem::StaticClass(), "CRC-32 ZModem", ""},
        {TChecksum_CRC16_CCITT::StaticClass(), "CRC-16 CCITT", ""},
        {TChecksum_CRC16::StaticClass(), "CRC-16", ""},
        {TChecksum_CRC24::StaticClass(), "CRC-24", "PGP's MIME Base 64 Armor CRC"},
        {TChecksum_CRC32::StaticClass(), "CRC-32", ""},
        {TChecksum_CRC32_CCITT::StaticClass(), "CRC-32 CCITT", ""},

        // Compression and random generators
        // TCompress_ZLIB           "Tavorens ZLIB Compression"
        // TRandom_LFSR             "Linear Feedback Shift Register"    "very fast and secure"
    };
    // clang-format on
    for (const TRegistryRow& row : kRegistryTable)
        RegisterClassEntry(row.Class, row.Name, row.Description);
}

} // namespace morvel::detail
