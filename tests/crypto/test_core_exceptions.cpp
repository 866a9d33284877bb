// Exception codes, areas and message tables.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "crypto/exceptions.h"

namespace morvel {
namespace {

// One expected exception: Raise throws it, and its code, class name and message text must all
// match.
struct MessageCase {
    const char* reason;
    std::function<void()> raise;
    uint32_t errorCode;
    const char* className;
    std::string message;
};

TEST(CoreExceptions, CodesAndMessages)
{
    // A code given without its area gets the class's area added, so EProtection(1) reports 0x10001
    // and ECipher(3) reports 0x30003; a code past a class's table falls back to the generic text
    // with the code in eight hex digits; in these expectations EOTP shares area 0x10000 with
    // EProtection.
    const MessageCase cases[] = {
        {"circular chain", [] { throw EProtection(1); }, 0x10001, "EProtection",
         "Circular Protection detected, Protection Object is invalid."},
        {"identity collision names both classes",
         [] {
             // The arguments fill the message, and the first name appears twice in the text, so
             // one placeholder can repeat.
             throw EProtection(2, {"TNew_X", "TOld_X"});
         },
         0x10002, "EProtection",
         "Protection Registration Error.\nProtectionclass TNew_X can't be registered,\nTOld_X have the same "
         "Identity. Please rename the Class TNew_X."},
        {"last protection code", [] { throw EProtection(11, {"Protection Chain"}); }, 0x1000B, "EProtection",
         "Protection Chain loading aborted."},
        {"code past the table", [] { throw EProtection(12); }, 0x1000C, "EProtection",
         "Generic Error in Crypt. ErrorCode: 0001000C. ErrorClass: EProtection"},
        {"code 0", [] { throw EProtection(0); }, 0x10000, "EProtection",
         "Generic Error in Crypt. ErrorCode: 00010000. ErrorClass: EProtection"},
        {"code given with its area", [] { throw EProtection(0x10004, {"X"}); }, 0x10004, "EProtection",
         "Invalid X Streamformat detected."},
        {"base class has no table", [] { throw ECryptException(0xABCDE); }, 0xABCDE, "ECryptException",
         "Generic Error in Crypt. ErrorCode: 000ABCDE. ErrorClass: ECryptException"},
        {"string format number", [] { throw EStringFormat(1, {4711}); }, 0x20001, "EStringFormat",
         "String Format \"4711\" not exists."},
        {"string format name", [] { throw EStringFormat(2, {"MIME64"}); }, 0x20002, "EStringFormat",
         "Input is not an valid MIME64 Format."},
        {"dictionary", [] { throw EStringFormat(4, {"RFC1760"}); }, 0x20004, "EStringFormat",
         "Used Dictionary in RFC1760 is invalid."},
        {"string format past the table", [] { throw EStringFormat(5); }, 0x20005, "EStringFormat",
         "Generic Error in Crypt. ErrorCode: 00020005. ErrorClass: EStringFormat"},
        {"cipher not initialised", [] { throw ECipher(3, {"Blowfish"}); }, 0x30003, "ECipher",
         "Blowfish is not initialized call Init() or InitKey() before."},
        {"cipher key size",
         [] {
             // Texts and numbers mix in one argument list; 1 and 56 become the bounds of the size
             // range.
             throw ECipher(2, {"Blowfish", 1, 56});
         },
         0x30002, "ECipher", "Length from Encryptionkey is invalid.\nKeysize for Blowfish must be 1-56 bytes"},
        {"cipher mode", [] { throw ECipher(5); }, 0x30005, "ECipher", "Invalid Ciphermode selected."},
        {"random data", [] { throw ERandom(1); }, 0x50001, "ERandom", "Invalid Random Data detected."},
        {"random range", [] { throw ERandom(5); }, 0x50005, "ERandom", "BBS Error: Index out of Range."},
        {"random past the table", [] { throw ERandom(6); }, 0x50006, "ERandom",
         "Generic Error in Crypt. ErrorCode: 00050006. ErrorClass: ERandom"},
        {"challenge", [] { throw EOTP(1); }, 0x10001, "EOTP", "Challenge is not an RFC2289 Format."},
        {"passphrase", [] { throw EOTP(4); }, 0x10004, "EOTP", "Invalid Passphraselength, must be more than 9 Chars."},
        {"one-time password past the table", [] { throw EOTP(5); }, 0x10005, "EOTP",
         "Generic Error in Crypt. ErrorCode: 00010005. ErrorClass: EOTP"},
    };
    // SCOPED_TRACE labels any failure with the case's reason.
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.reason);
        try {
            c.raise();
            // This line is reached only when Raise returns without throwing.
            ADD_FAILURE() << "nothing raised";
        } catch (const ECryptException& e) {
            EXPECT_EQ(e.ErrorCode(), c.errorCode);
            EXPECT_STREQ(e.ClassName(), c.className);
            EXPECT_EQ(e.Message(), c.message);
            // what() and Message() must give the same text.
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(CoreExceptions, ClassesCatchByKind)
{
    // Each class is caught by its own type, and ERandom also by std::exception, so handlers can
    // catch by kind.
    EXPECT_THROW(throw ECipher(3, {"X"}), ECipher);
    EXPECT_THROW(throw EOTP(2), EOTP);
    EXPECT_THROW(throw ERandom(1), std::exception);
}

TEST(CoreExceptions, FormatText)
{
    struct Case {
        const char* format;
        std::vector<TFormatArg> args;
        const char* expected;
    };
    // A width pads with spaces, on the right when it is negative; a precision pads numbers with
    // zeros; hex digits are uppercase, so 0x1000C with %0.8x gives 0001000C, as in the generic
    // messages.
    const Case cases[] = {
        {"%0:s-%1:s-%0:s", {"a", "b"}, "a-b-a"},
        {"%s and %s", {"x", "y"}, "x and y"},
        {"%1:s then %s", {"a", "b", "c"}, "b then c"}, // after an index, counting goes on from it
        {"[%5s]", {"ab"}, "[   ab]"},
        {"[%-5s]", {"ab"}, "[ab   ]"},
        {"%d%%", {42}, "42%"},
        {"%0.8x", {0x1000C}, "0001000C"},
        {"%x", {255}, "FF"},
        {"%.3d", {7}, "007"},
        {"%s", {}, ""},                       // missing argument
        {"%d items", {"many"}, "many items"}, // a text where a number was asked
        {"trailing %", {}, "trailing "},
        {"%q", {}, "%q"}, // unknown type is kept
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatText(c.format, c.args), c.expected) << c.format;
}

} // namespace
} // namespace morvel
