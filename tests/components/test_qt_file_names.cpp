// File names pass through Qt text and come back byte for byte.

#include "components/widgets/encoding/qt_file_names.h"

#include <gtest/gtest.h>

#include <QFile>

namespace morvel {
namespace {

// ToQtFileName then FromQtFileName must give back the same bytes for every case. Valid UTF-8
// decodes as usual. Each byte outside a valid sequence becomes one character of 0xDC00 plus the
// byte, as in 0xE9 giving 0xDCE9 or the cut two-byte end giving 0xDCE2 then 0xDC82.
TEST(QtFileNames, EveryNameRoundTripsByteExact)
{
    struct Case {
        const char* why;
        std::string name;
        // QString() is null, so cases built with it, including "empty", check only the round trip.
        QString shown; // empty: not checked
    };
    const std::vector<Case> cases = {
        {"plain ASCII", "/home/user/notes.txt", QStringLiteral("/home/user/notes.txt")},
        {"empty", "", QString()},
        {"valid UTF-8", "/tmp/caf\xC3\xA9.cjpg", QString::fromUtf8("/tmp/caf\xC3\xA9.cjpg")},
        {"a four-byte character", "\xF0\x9F\x94\x91key", QString::fromUtf8("\xF0\x9F\x94\x91key")},
        {"a Latin-1 byte", "caf\xE9", QStringLiteral("caf") + QChar(0xDCE9)},
        {"a lone continuation byte", "a\x80z", QStringLiteral("a") + QChar(0xDC80) + QStringLiteral("z")},
        {"a truncated sequence at the end", "ab\xE2\x82", QStringLiteral("ab") + QChar(0xDCE2) + QChar(0xDC82)},
        {"a truncated sequence before ASCII", "\xC3(", QString(QChar(0xDCC3)) + QStringLiteral("(")},
        {"an overlong slash", "\xC0\xAF", QString(QChar(0xDCC0)) + QChar(0xDCAF)},
        {"an encoded surrogate", "\xED\xB2\x80", QString(QChar(0xDCED)) + QChar(0xDCB2) + QChar(0xDC80)},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", QString()},
        {"bytes FE and FF", "\xFE\xFF", QString(QChar(0xDCFE)) + QChar(0xDCFF)},
        {"valid and invalid mixed", "\xC3\xA9\xE9\xC3\xA9", QString()},
        {"an embedded escape-looking sequence stays valid", "\xEF\xBF\xBD", QString(QChar(0xFFFD))},
    };
    for (const Case& c : cases) {
        // The shown text is computed once and used by both checks.
        const QString shown = ToQtFileName(c.name);
        EXPECT_EQ(FromQtFileName(shown), c.name) << c.why;
        if (!c.shown.isNull()) {
            EXPECT_EQ(shown, c.shown) << c.why;
        }
    }
}

// Tries every byte from 1 to 255 alone and every ordered pair of them, 65,280 pairs. ASSERT stops
// at the first failure instead of flooding the output.
TEST(QtFileNames, EverySingleByteAndPairRoundTrips)
{
    for (int a = 1; a < 256; ++a) {
        const std::string one(1, static_cast<char>(a));
        ASSERT_EQ(FromQtFileName(ToQtFileName(one)), one) << a;
        for (int b = 1; b < 256; ++b) {
            const std::string two = one + static_cast<char>(b);
            ASSERT_EQ(FromQtFileName(ToQtFileName(two)), two) << a << ' ' << b;
        }
    }
}

// For valid UTF-8, both directions agree with Qt's own file-name conversion.
TEST(QtFileNames, ValidNamesMatchTheFileSystemsOwnConversion)
{
    for (const char* name : {"/a/b c.txt", "caf\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC.htm", "\xF0\x9F\x94\x91"}) {
        EXPECT_EQ(ToQtFileName(name), QFile::decodeName(name)) << name;
        EXPECT_EQ(FromQtFileName(QFile::decodeName(name)), name) << name;
    }
}

TEST(QtFileNames, TextThatNoNameDecodesToStillEncodes)
{
    // A lone high surrogate, or a low one outside the escapes, is no byte.
    EXPECT_EQ(FromQtFileName(QString(QChar(0xD800)) + QStringLiteral("x")), "\xEF\xBF\xBDx");
    EXPECT_EQ(FromQtFileName(QString(QChar(0xDC41))), "\xEF\xBF\xBD");
}

// ShownFileNameText replaces each escape character with U+FFFD and a lone high surrogate likewise.
// A proper surrogate pair, as in key, passes through unchanged.
TEST(QtFileNames, TextForTheWindowSystemShowsAStandInForEachByte)
{
    struct Case {
        const char* why;
        QString text;
        QString shown;
    };
    const QString key = QString::fromUtf8("\xF0\x9F\x94\x91");
    const std::vector<Case> cases = {
        {"a valid name", ToQtFileName("Morvel - caf\xC3\xA9.txt"), QString::fromUtf8("Morvel - caf\xC3\xA9.txt")},
        {"a Latin-1 byte", ToQtFileName("Morvel - caf\xE9.txt"), QString::fromUtf8("Morvel - caf\xEF\xBF\xBD.txt")},
        {"two bytes", ToQtFileName("\xE2\x82"), QString::fromUtf8("\xEF\xBF\xBD\xEF\xBF\xBD")},
        {"a character beyond 16 bits stays", key, key},
        {"a lone high surrogate at the end", QStringLiteral("a") + QChar(0xD800), QStringLiteral("a") + QChar(0xFFFD)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShownFileNameText(c.text), c.shown) << c.why;
}

} // namespace
} // namespace morvel
