/*
 * Checks BuildCharTables for a named locale: each code from 0 to 255 gets a type word of kChar
 * flags plus lower, upper and swapped-case entries. Fixed C-locale cases pin exact type words. For
 * "C" and "C.UTF-8", every code is compared with the C library's per-locale classifiers and case
 * maps. The Char routines are shown to read the tables built for the empty locale name, and an
 * unknown name yields the same tables as "C".
 */
#include "components/base/char_tables.h"

#include <ctype.h>
#include <locale.h>

#include <gtest/gtest.h>

using namespace morvel;

TEST(CharTables, TypeWordsOfTheCLocale)
{
    const TCharTables tables = BuildCharTables("C");
    struct Case {
        int code;
        uint16_t type;
    };
    const Case cases[] = {
        {'a', kCharLower | kCharAlpha | kCharHexDigit},
        {'G', kCharUpper | kCharAlpha},
        {'5', kCharDigit | kCharHexDigit},
        {' ', kCharSpace | kCharBlank},
        {'\t', kCharSpace | kCharControl | kCharBlank},
        {'\n', kCharSpace | kCharControl},
        {'!', kCharPunct},
        {0xE9, 0}, // outside ASCII the C locale knows no class
    };
    for (const Case& c : cases)
        EXPECT_EQ(tables.Types[static_cast<std::size_t>(c.code)], c.type) << c.code;
}

TEST(CharTables, MatchTheCLibraryForEveryCode)
{
    // Each locale is opened a second time through newlocale so the _l functions can serve as the
    // reference. A locale that cannot be made stops that name through ASSERT.
    for (const char* name : {"C", "C.UTF-8"}) {
        locale_t locale = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0));
        ASSERT_TRUE(locale) << name;
        const TCharTables tables = BuildCharTables(name);
        for (int c = 0; c < 256; ++c) {
            const auto i = static_cast<std::size_t>(c);
            EXPECT_EQ((tables.Types[i] & kCharAlpha) != 0, isalpha_l(c, locale) != 0) << name << ' ' << c;
            EXPECT_EQ((tables.Types[i] & kCharUpper) != 0, isupper_l(c, locale) != 0) << name << ' ' << c;
            EXPECT_EQ((tables.Types[i] & kCharLower) != 0, islower_l(c, locale) != 0) << name << ' ' << c;
            EXPECT_EQ((tables.Types[i] & kCharDigit) != 0, isdigit_l(c, locale) != 0) << name << ' ' << c;
            EXPECT_EQ((tables.Types[i] & kCharPunct) != 0, ispunct_l(c, locale) != 0) << name << ' ' << c;
            EXPECT_EQ(tables.Lower[i], tolower_l(c, locale)) << name << ' ' << c;
            EXPECT_EQ(tables.Upper[i], toupper_l(c, locale)) << name << ' ' << c;
            // Swapped follows the library: an uppercase code maps to its lower case and anything
            // else goes through toupper, so digits and punctuation map to themselves.
            const int swapped = isupper_l(c, locale) ? tolower_l(c, locale) : toupper_l(c, locale);
            EXPECT_EQ(tables.Swapped[i], swapped) << name << ' ' << c;
        }
        freelocale(locale);
    }
}

TEST(CharTables, RoutinesReadTheUsersTables)
{
    // The empty name selects the locale from the environment, as setlocale does, and CharTables()
    // must equal what that builds.
    const TCharTables users = BuildCharTables("");
    EXPECT_EQ(CharTables().Types, users.Types);
    EXPECT_EQ(CharTables().Swapped, users.Swapped);
    EXPECT_EQ(CharUpper('q'), 'Q');
    EXPECT_EQ(CharLower('Q'), 'q');
    EXPECT_EQ(CharToggleCase('q'), 'Q');
    EXPECT_EQ(CharToggleCase('Q'), 'q');
    EXPECT_EQ(CharToggleCase('7'), '7');
    EXPECT_TRUE(CharIsType('x', kCharAlpha | kCharDigit));
    EXPECT_FALSE(CharIsType('-', kCharAlpha | kCharDigit));
    EXPECT_EQ(CharType('x'), users.Types['x']);
}

TEST(CharTables, AnUnknownLocaleGivesTheCLocale)
{
    const TCharTables unknown = BuildCharTables("xx_NOWHERE.none");
    const TCharTables c = BuildCharTables("C");
    EXPECT_EQ(unknown.Types, c.Types);
    EXPECT_EQ(unknown.Upper, c.Upper);
}
