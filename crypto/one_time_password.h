#pragma once
// The challenge line of RFC 2289 one-time passwords: identifier with the hash
// algorithm, sequence count, seed and an optional extension marker, e.g.
// "otp-MD5 499 ke1234 ext". The component holds the challenge's parts; it
// computes no password.

#include <cstdint>
#include <string>
#include <string_view>

#include "crypto/crypt_object.h"
#include "crypto/string_format.h"

namespace morvel {

class TOneTimePassword {
public:
    // An empty challenge ("otp-", MD4, count 0, no seed), format 1760.
    TOneTimePassword();

    // The registry display name of the hash class; empty for none.
    std::string Algorithm() const;
    // The hash class registered under Name (see SetHashClass).
    void SetAlgorithm(std::string_view name);

    TCryptClass HashClass() const { return hashClass_; }
    // None, a checksum or a hash of fewer than 16 digest bytes selects MD4;
    // the "s/key" identifier then gives way to "otp-" unless the class is MD4.
    void SetHashClass(TCryptClass hashClass);

    const std::string& Ident() const { return ident_; }
    // "otp-" or "s/key"; "s/key" (in any case) selects MD4.
    void SetIdent(std::string_view ident);

    int32_t Count() const { return count_; }
    void SetCount(int32_t count) { count_ = count; }

    const std::string& Seed() const { return seed_; }
    // Keeps only the letters A-Z, a-z and the digits.
    void SetSeed(std::string_view seed);

    bool Extended() const { return extended_; }
    void SetExtended(bool extended) { extended_ = extended; }

    // String format of the password words; nothing here reads it.
    int32_t Format() const { return format_; }
    void SetFormat(int32_t format) { format_ = format; }

    // The whole challenge line. Without a seed, four random upper-case
    // hexadecimal digits become the seed; without a hash class, MD4 is chosen.
    std::string GetChallenge();
    // Parses a challenge line; blank text resets to the empty challenge.
    // EOTP code 1 without "otp-ALGORITHM" (of a registered hash) or "s/key",
    // or without a numeric count followed by more text; code 2 for a missing
    // seed or one with characters other than letters and digits. A failed
    // parse changes nothing.
    void SetChallenge(std::string_view challenge);

private:
    TCryptClass hashClass_ = nullptr;
    std::string ident_;
    int32_t count_ = 0;
    std::string seed_;
    bool extended_ = false;
    int32_t format_ = fmtRFC1760;
};

} // namespace morvel
