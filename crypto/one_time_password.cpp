/*
 * TOneTimePassword holds a hash class, an ident, a seed, a count and an extension flag. It builds
 * a challenge from them and parses one back, in the form "otp-<hash> <count> <seed> [ext]" or
 * "s/key <count> <seed>". The hash class is held to classes with a digest of at least 16 bytes
 * that are not checksums, and anything else falls back to MD4. The "s/key" ident and MD4 are tied
 * together in both directions. SetChallenge parses into locals and sets its fields only after
 * every check passes.
 */
#include "crypto/one_time_password.h"

#include <charconv>

#include "crypto/ascii_case.h"
#include "crypto/blank_text.h"
#include "crypto/checksum.h"
#include "crypto/exceptions.h"
#include "crypto/formats/rfc1760_codec.h"
#include "crypto/hash.h"
#include "crypto/random_fill.h"
#include "crypto/registry.h"

namespace morvel {

namespace {

constexpr std::string_view kOtpIdent = "otp-";
constexpr std::string_view kSKeyIdent = "s/key";
// SetHashClass replaces any class whose digest is shorter than this with MD4.
constexpr int32_t kMinimumDigestSize = 16;

bool IsAlphaNumeric(char c)
{
    return IsAsciiLetter(c) || IsAsciiDigit(c);
}

// The decimal value of an all-digit token within 32 bits, else -1.
int32_t CountValue(std::string_view token)
{
    // "12a", an overflowing number and an empty token all give -1. A minus sign parses, but the
    // negative value is then rejected.
    int32_t value = -1;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (token.empty() || error != std::errc() || end != token.data() + token.size() || value < 0)
        return -1;
    return value;
}

// Scans a challenge; every step stops at the end of the text.
class TChallengeScanner {
public:
    explicit TChallengeScanner(std::string_view text) : text_(text) {}

    // Positions are byte offsets into the original text. Offsets found in the lower-cased copy
    // line up with it because the lowering changes single characters in place.
    bool AtEnd() const { return pos_ >= text_.size(); }
    void MoveTo(size_t pos) { pos_ = pos; }
    void SkipSeparators()
    {
        while (!AtEnd() && formats::IsWordSeparator(text_[pos_]))
            ++pos_;
    }
    // Reads up to the next separator and stops on it. An empty result means the scan already stood
    // on a separator or at the end.
    std::string_view Token()
    {
        const size_t start = pos_;
        while (!AtEnd() && !formats::IsWordSeparator(text_[pos_]))
            ++pos_;
        return text_.substr(start, pos_ - start);
    }
    std::string_view Rest() const { return AtEnd() ? std::string_view() : text_.substr(pos_); }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

} // namespace

TOneTimePassword::TOneTimePassword()
{
    // An empty challenge sets MD4, the "otp-" ident, count 0, no seed and no extension.
    SetChallenge({});
    format_ = fmtRFC1760;
}

std::string TOneTimePassword::Algorithm() const
{
    return hashClass_ ? RegisteredName(hashClass_) : std::string();
}

void TOneTimePassword::SetAlgorithm(std::string_view name)
{
    SetHashClass(FindRegisteredClass(name, THash::StaticClass()));
}

void TOneTimePassword::SetHashClass(TCryptClass hashClass)
{
    // Null, non-hash, checksum and short-digest classes all become MD4.
    if (!ClassInheritsFrom(hashClass, THash::StaticClass()) || DigestSizeOf(hashClass) < kMinimumDigestSize ||
        hashClass->InheritsFrom(TChecksum::StaticClass()))
        hashClass = THash_MD4::StaticClass();
    hashClass_ = hashClass;
    // The "s/key" ident survives only with MD4. Choosing any other class switches the ident to
    // "otp-".
    if (SameText(ident_, kSKeyIdent) && hashClass_ != THash_MD4::StaticClass())
        ident_ = kOtpIdent;
}

void TOneTimePassword::SetIdent(std::string_view ident)
{
    ident_ = ident;
    // The "s/key" ident forces MD4, whatever class was set before.
    if (SameText(ident_, kSKeyIdent))
        hashClass_ = THash_MD4::StaticClass();
}

void TOneTimePassword::SetSeed(std::string_view seed)
{
    // Everything except ASCII letters and digits is dropped, so "ab-12 c" becomes "ab12c".
    seed_.clear();
    for (char c : seed)
        if (IsAlphaNumeric(c))
            seed_.push_back(c);
}

std::string TOneTimePassword::GetChallenge()
{
    if (!hashClass_)
        hashClass_ = THash_MD4::StaticClass();
    // With no seed, two random bytes in hexadecimal make a fresh one. It is kept, so later calls
    // repeat it.
    if (TrimBlanks(seed_).empty()) {
        uint8_t random[2] = {};
        FillRandom(random, sizeof random);
        seed_ = EncodeToFormat(random, sizeof random, fmtHEX);
    }
    std::string challenge = ident_;
    // The s/key form carries no hash name, as in "s/key 99 ab12". The otp form joins the short
    // class name straight onto the ident, as in "otp-<short name> 99 ab12 ext".
    if (!SameText(ident_, kSKeyIdent))
        challenge += ShortClassName(hashClass_);
    challenge += ' ' + std::to_string(count_) + ' ' + seed_;
    if (extended_)
        challenge += " ext";
    return challenge;
}

void TOneTimePassword::SetChallenge(std::string_view challenge)
{
    if (TrimBlanks(challenge).empty()) {
        hashClass_ = THash_MD4::StaticClass();
        ident_ = kOtpIdent;
        extended_ = false;
        seed_.clear();
        count_ = 0;
        return;
    }

    // Only the search for the idents uses the lower-cased copy. Tokens come from the original
    // text, so the seed keeps its letter case.
    std::string lower(challenge);
    for (char& c : lower)
        c = AsciiLower(c);

    TCryptClass hashClass = nullptr;
    int32_t count = -1;
    bool extended = false;
    std::string_view token;
    TChallengeScanner scan(challenge);

    // Each step may end the parse early; the checks after the lambda decide.
    [&] {
        // An "otp-" anywhere in the text wins over "s/key". The hash name is read directly after
        // "otp-", with no separators skipped.
        if (const size_t otp = lower.find(kOtpIdent); otp != std::string::npos) {
            scan.MoveTo(otp + kOtpIdent.size());
            if (scan.AtEnd())
                return;
            const std::string_view name = scan.Token();
            if (scan.AtEnd())
                return;
            token = name;
            // If the lookup gives null, the checks below throw EOTP(1).
            hashClass = FindRegisteredClass(name, THash::StaticClass());
        } else {
            const size_t skey = lower.find(kSKeyIdent);
            if (skey == std::string::npos)
                return;
            scan.MoveTo(skey + kSKeyIdent.size());
            if (scan.AtEnd())
                return;
            hashClass = THash_MD4::StaticClass();
        }
        scan.SkipSeparators();
        if (scan.AtEnd())
            return;
        const std::string_view countText = scan.Token();
        // The count is assigned only after this check, so a challenge that ends right after its
        // count token still has count -1 and throws EOTP(1).
        if (scan.AtEnd())
            return;
        token = countText;
        count = CountValue(countText);
        scan.SkipSeparators();
        // The seed is the token after the count. It is empty when only separators follow the
        // count, which throws EOTP(2).
        token = scan.Token();
        scan.SkipSeparators();
        // Only three characters after the seed are compared, so a word such as "extra" also sets
        // the flag.
        extended = SameText(scan.Rest().substr(0, 3), "ext");
    }();

    // An error leaves the object unchanged, because the fields are assigned only after these
    // checks.
    if (!hashClass || count < 0)
        throw EOTP(1);
    if (token.empty())
        throw EOTP(2);
    // A seed with any character other than an ASCII letter or digit is refused here, not filtered
    // the way SetSeed does.
    for (char c : token)
        if (!IsAlphaNumeric(c))
            throw EOTP(2);
    hashClass_ = hashClass;
    seed_ = token;
    count_ = count;
    extended_ = extended;
}

} // namespace morvel
