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

#include "crypto/byte_swap.h"
#include "crypto/crypt_object.h"
#include "crypto/processor.h"
#include "crypto/registry.h"

// Ciphers (headers)
#include "crypto/ciphers/blowfish.h"
#include "crypto/ciphers/cast128.h"
#include "crypto/ciphers/cast256.h"
#include "crypto/ciphers/des.h"
#include "crypto/ciphers/desx.h"
#include "crypto/ciphers/diamond.h"
#include "crypto/ciphers/frog.h"
#include "crypto/ciphers/gost.h"
#include "crypto/ciphers/idea.h"
#include "crypto/ciphers/mars.h"
#include "crypto/ciphers/misty1.h"
#include "crypto/ciphers/newdes.h"
#include "crypto/ciphers/q128.h"
#include "crypto/ciphers/rc2.h"
#include "crypto/ciphers/rc4.h"
#include "crypto/ciphers/rc5.h"
#include "crypto/ciphers/rc6.h"
#include "crypto/ciphers/rijndael.h"
#include "crypto/ciphers/safer.h"
#include "crypto/ciphers/sapphire.h"
#include "crypto/ciphers/scop.h"
#include "crypto/ciphers/shark.h"
#include "crypto/ciphers/skipjack.h"
#include "crypto/ciphers/square.h"
#include "crypto/ciphers/tea.h"
#include "crypto/ciphers/threeway.h"
#include "crypto/ciphers/twofish.h"
// Hashes and checksums (headers)
#include "crypto/checksum.h"
#include "crypto/hash.h"
#include "crypto/hashes/haval.h"
#include "crypto/hashes/sapphire_hash.h"
#include "crypto/hashes/snefru.h"
#include "crypto/hashes/square_hash.h"
// String formats, compression, random generators, password manager (headers)
#include "crypto/string_format.h"
#include "crypto/string_format_rfc1760.h"
#include "crypto/string_formats.h"
#include "crypto/compress_zlib.h"
#include "crypto/password_manager.h"
#include "crypto/random.h"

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
    // The processor's family chooses the byte-swap routine before any class
    // can use it.
    ChooseByteSwapRoutines(ProcessorInfo().Family);

    // The password manager and the two cache classes enter the class list
    // without a registry line.
    // clang-format off
    const std::initializer_list<TCryptClass> kClassListOnly = {
        TPasswordManager::StaticClass(), TPasswordCache::StaticClass(), TChainCache::StaticClass(),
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
    AddRegisteredClass(TCompress_ZLIB::StaticClass());

    // clang-format off
    const std::initializer_list<TRegistryRow> kRegistryTable = {
        // Ciphers
        {TCipher_3Way::StaticClass(), "3Way", ""},
        {TCipher_Blowfish::StaticClass(), "Blowfish", ""},
        {TCipher_Cast128::StaticClass(), "Cast 128", ""},
        {TCipher_Cast256::StaticClass(), "Cast 256", "Patented"},
        {TCipher_1DES::StaticClass(), "DES Single 8byte", ""},
        {TCipher_2DES::StaticClass(), "DES Double 8byte", ""},
        {TCipher_2DDES::StaticClass(), "DES Double 16byte", ""},
        {TCipher_3DES::StaticClass(), "DES Triple 8byte", ""},
        {TCipher_3DDES::StaticClass(), "DES Triple 16byte", ""},
        {TCipher_3TDES::StaticClass(), "DES Triple 24byte", ""},
        {TCipher_DESX::StaticClass(), "DESX", ""},
        {TCipher_Diamond2::StaticClass(), "Diamond II", ""},
        {TCipher_Diamond2Lite::StaticClass(), "Diamond II Lite", ""},
        {TCipher_FROG::StaticClass(), "FROG", ""},
        {TCipher_Gost::StaticClass(), "Gost", ""},
        {TCipher_IDEA::StaticClass(), "IDEA", "free for non-commercial"},
        {TCipher_Mars::StaticClass(), "Mars", "AES Candidate Round 2"},
        {TCipher_Misty::StaticClass(), "Misty 1", "free for non-commercial"},
        {TCipher_NewDES::StaticClass(), "NewDES", ""},
        {TCipher_Q128::StaticClass(), "Q128", ""},
        {TCipher_RC2::StaticClass(), "RC2", ""},
        {TCipher_RC4::StaticClass(), "RC4", ""},
        {TCipher_RC5::StaticClass(), "RC5", ""},
        {TCipher_RC6::StaticClass(), "RC6", "AES Candidate Round 2"},
        {TCipher_Rijndael::StaticClass(), "Rijndael", "AES Candidate Round 2"},
        {TCipher_SAFER_K40::StaticClass(), "SAFER-K40", ""},
        {TCipher_SAFER_SK40::StaticClass(), "SAFER-SK40", "Keyscheduling"},
        {TCipher_SAFER_K64::StaticClass(), "SAFER-K64", ""},
        {TCipher_SAFER_SK64::StaticClass(), "SAFER-SK64", "Keyscheduling"},
        {TCipher_SAFER_K128::StaticClass(), "SAFER-K128", ""},
        {TCipher_SAFER_SK128::StaticClass(), "SAFER-SK128", "Keyscheduling"},
        {TCipher_Sapphire::StaticClass(), "Sapphire II", ""},
        {TCipher_SCOP::StaticClass(), "SCOP", ""},
        {TCipher_Shark::StaticClass(), "Shark", ""},
        {TCipher_Skipjack::StaticClass(), "Skipjack", ""},
        {TCipher_Square::StaticClass(), "Square", ""},
        {TCipher_TEA::StaticClass(), "TEA", ""},
        {TCipher_TEAN::StaticClass(), "TEA extended", ""},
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
        {THash_Haval128::StaticClass(), "Haval-128", ""},
        {THash_Haval160::StaticClass(), "Haval-160", ""},
        {THash_Haval192::StaticClass(), "Haval-192", ""},
        {THash_Haval224::StaticClass(), "Haval-224", ""},
        {THash_Haval256::StaticClass(), "Haval-256", ""},
        {THash_Sapphire128::StaticClass(), "Sapphire II-128", ""},
        {THash_Sapphire160::StaticClass(), "Sapphire II-160", ""},
        {THash_Sapphire192::StaticClass(), "Sapphire II-192", ""},
        {THash_Sapphire224::StaticClass(), "Sapphire II-224", ""},
        {THash_Sapphire256::StaticClass(), "Sapphire II-256", ""},
        {THash_Sapphire288::StaticClass(), "Sapphire II-288", ""},
        {THash_Sapphire320::StaticClass(), "Sapphire II-320", ""},
        {THash_Snefru::StaticClass(), "Snefru-256", ""},
        {THash_Square::StaticClass(), "Square", ""},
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
        {TCompress_ZLIB::StaticClass(), "Tavorens ZLIB Compression", ""},
        {TRandom_LFSR::StaticClass(), "Linear Feedback Shift Register", "very fast and secure"},
    };
    // clang-format on
    for (const TRegistryRow& row : kRegistryTable)
        RegisterClassEntry(row.Class, row.Name, row.Description);
}

} // namespace morvel::detail
