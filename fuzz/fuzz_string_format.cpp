// Every string format decodes the input as text (through the validated path
// and through its bare decoder), re-encodes what it decoded and must decode
// that back to the same bytes; the input is also encoded as data and must
// come back unchanged. Malformed text may be rejected, never crash.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "crypto/exceptions.h"
#include "crypto/one_time_password.h"
#include "crypto/string_format.h"

namespace {

using namespace morvel;

constexpr int32_t kFormats[] = {fmtCopy, fmtHEX, fmtHEXL, fmtMIME64, fmtPGP, fmtUU, fmtXX, fmtRFC1760};

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void RoundTrip(std::string_view data, int32_t number)
{
    const std::string text = EncodeToFormat(data, number);
    Check(DecodeFromFormat(text, number) == data);
}

void FuzzFormat(std::string_view input, int32_t number)
{
    RoundTrip(input, number);
    try {
        RoundTrip(DecodeFromFormat(input, number), number);
    } catch (const EStringFormat&) {}
    // The bare decoder sees text that validation would have refused.
    try {
        RoundTrip(FindStringFormat(number)->TextToData(input), number);
    } catch (const EStringFormat&) {}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (int32_t number : kFormats)
        FuzzFormat(input, number);
    try {
        TOneTimePassword otp;
        otp.SetChallenge(input);
        const std::string challenge = otp.GetChallenge();
        TOneTimePassword again;
        again.SetChallenge(challenge);
        Check(again.GetChallenge() == challenge);
    } catch (const EOTP&) {}
    return 0;
}
