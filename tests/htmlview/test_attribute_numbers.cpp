// Numbers of tag attributes as layout receives them: a page may write any
// number of digits, and layout adds and multiplies them in int.
#include "htmlview/parse/html_tokenizer.h"

#include <gtest/gtest.h>

#include <climits>

namespace morvel::htmlview::testing {
namespace {

TEST(AttributeNumbers, StayWithinTheBound)
{
    struct Case {
        const char* text;
        int expected;
        const char* why;
    };
    const Case cases[] = {
        {"120", 120, "a plain number"},
        {"+3", 3, "a leading plus"},
        {"-2", -2, "a negative number"},
        {"50%", 50, "a percentage"},
        {"32767", MaxAttributeNumber, "the bound itself"},
        {"32768", MaxAttributeNumber, "just past the bound"},
        {"2147483647", MaxAttributeNumber, "the largest int"},
        {"-2147483648", -MaxAttributeNumber, "the smallest int"},
        {"99999999999999999999999", MaxAttributeNumber, "past any integer type"},
        {"-99999999999999999999999", -MaxAttributeNumber, "past any integer type, negative"},
        {"4294967296%", MaxAttributeNumber, "a huge percentage"},
        {"12px", 0, "not a number"},
        {"", 0, "empty"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AttributeNumber(c.text), c.expected) << c.why << ": " << c.text;
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer run must fail on any report of undefined behaviour, not
// print it and go on.
TEST(AttributeNumbersDeathTest, AnOverflowEndsTheSanitizerRun)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            volatile int largest = INT_MAX;
            volatile int sum = largest + 1;
            (void)sum;
        },
        "signed integer overflow");
}
#endif

} // namespace
} // namespace morvel::htmlview::testing
