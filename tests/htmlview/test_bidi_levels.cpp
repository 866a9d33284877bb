// The bidirectional algorithm on strings of classes: paragraph level,
// resolved levels and the visual order of the characters.
#include "htmlview/layout/bidi_levels.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace morvel::htmlview {
namespace {

using C = TBidiClass;

// "(" and ")" stand for a bracket pair of class ON.
std::vector<TBidiClass> Classes(const std::string& names)
{
    static const std::map<std::string, TBidiClass> byName = {
        {"L", C::L},     {"R", C::R},     {"AL", C::AL},   {"EN", C::EN},   {"ES", C::ES},   {"ET", C::ET},
        {"AN", C::AN},   {"CS", C::CS},   {"NSM", C::NSM}, {"BN", C::BN},   {"B", C::B},     {"S", C::S},
        {"WS", C::WS},   {"ON", C::ON},   {"LRE", C::LRE}, {"LRO", C::LRO}, {"RLE", C::RLE}, {"RLO", C::RLO},
        {"PDF", C::PDF}, {"LRI", C::LRI}, {"RLI", C::RLI}, {"FSI", C::FSI}, {"PDI", C::PDI},
    };
    std::vector<TBidiClass> classes;
    std::istringstream words(names);
    for (std::string word; words >> word;)
        classes.push_back(word == "(" || word == ")" ? C::ON : byName.at(word));
    return classes;
}

std::vector<int> Brackets(const std::string& names)
{
    std::vector<int> brackets;
    std::istringstream words(names);
    for (std::string word; words >> word;)
        brackets.push_back(word == "(" ? BracketOf(U'(') : word == ")" ? BracketOf(U')') : 0);
    return brackets;
}

template <typename T>
std::string Joined(const std::vector<T>& values)
{
    std::string text;
    for (const T value : values)
        text += (text.empty() ? "" : " ") + std::to_string(int(value));
    return text;
}

struct TBidiCase {
    const char* Classes;
    int ParagraphLevel; // -1: from the first strong character
    const char* Levels;
    const char* Order; // logical indices, left to right
};

// clang-format off
const TBidiCase BidiCases[] = {
    {"L L L",               -1, "0 0 0",       "0 1 2"},
    {"R R R",               -1, "1 1 1",       "2 1 0"},
    {"AL AL",               -1, "1 1",         "1 0"},
    {"ON R L",              -1, "1 1 2",       "2 1 0"},      // P2: the first strong letter is R
    {"EN WS L R",           -1, "0 0 0 1",     "0 1 2 3"},    // numbers are not strong
    {"LRI R PDI L",         -1, "0 1 0 0",     "0 1 2 3"},    // text in an isolate is passed over
    {"L WS R WS R",          0, "0 0 1 1 1",   "0 1 4 3 2"},  // N1: a blank between R letters is R
    {"R WS L",               0, "1 0 0",       "0 1 2"},      // N2: between R and L, the paragraph's
    {"R WS L",               1, "1 1 2",       "2 1 0"},
    {"R WS EN EN",           1, "1 1 2 2",     "2 3 1 0"},    // numbers read left to right in RTL
    {"L WS EN",              0, "0 0 0",       "0 1 2"},      // W7: a number after L is L
    {"R WS EN",              0, "1 1 2",       "2 1 0"},      // numbers count as R for N1
    {"AL EN",                0, "1 2",         "1 0"},        // W2: EN after AL is AN
    {"AL EN CS EN",          0, "1 2 2 2",     "1 2 3 0"},    // W4: CS between AN stays AN
    {"R EN ES EN",           1, "1 2 2 2",     "1 2 3 0"},    // W4: ES between EN
    {"R EN CS AN",           1, "1 2 1 2",     "3 2 1 0"},    // W6: CS between EN and AN is ON
    {"R ET ET EN",           1, "1 2 2 2",     "1 2 3 0"},    // W5: terminators before a number
    {"R EN ET",              1, "1 2 2",       "1 2 0"},      // W5: terminators after a number
    {"R ET ON",              1, "1 1 1",       "2 1 0"},      // W6: a lone terminator is ON
    {"R NSM L",              0, "1 1 0",       "1 0 2"},      // W1: a mark takes the letter's type
    {"NSM R",                1, "1 1",         "1 0"},        // W1: a first mark takes sos
    {"R BN R",               0, "1 1 1",       "2 1 0"},      // X9: BN is passed over
    {"R RLE R PDF R",        0, "1 1 1 1 1",   "4 3 2 1 0"},  // embeddings are passed over
    {"L WS R WS",            0, "0 0 1 0",     "0 1 2 3"},    // L1: trailing blanks
    {"R WS S WS R",          0, "1 0 0 1 1",   "0 1 2 4 3"},  // L1: a segment separator and blanks before it
    {"L WS R WS R WS EN",    0, "0 0 1 1 1 1 2", "0 1 6 5 4 3 2"},
    {"R WS L WS L WS R",     1, "1 1 2 2 2 1 1", "6 5 2 3 4 1 0"},
    {"ON ON",               -1, "0 0",         "0 1"},
    {"R ( R ) L",            0, "1 1 1 1 0",   "3 2 1 0 4"},  // N0: brackets around R after R are R
    {"L ( R ) R",            0, "0 0 1 0 1",   "0 1 2 3 4"},  // N0: ... after L, the paragraph's
    {"R WS ( L ) WS EN",     1, "1 1 1 2 1 1 2", "6 5 4 3 2 1 0"}, // N0: English in brackets in RTL
    {"R ( ( R ) L",          0, "1 1 1 1 1 0", "4 3 2 1 0 5"},  // an unpaired bracket is a plain neutral
};
// clang-format on

TEST(BidiLevels, ResolvesLevelsAndVisualOrder)
{
    for (const TBidiCase& test : BidiCases) {
        SCOPED_TRACE(test.Classes);
        const std::vector<TBidiClass> classes = Classes(test.Classes);
        const int level = test.ParagraphLevel >= 0 ? test.ParagraphLevel : FirstStrongLevel(classes);
        const std::vector<uint8_t> levels = ResolveBidiLevels(classes, level, Brackets(test.Classes));
        EXPECT_EQ(Joined(levels), test.Levels);
        EXPECT_EQ(Joined(VisualOrder(levels)), test.Order);
    }
}

TEST(BidiLevels, ClassesOfCharacters)
{
    EXPECT_EQ(BidiClassOf(U'a'), C::L);
    EXPECT_EQ(BidiClassOf(U'\u05D0'), C::R);  // alef
    EXPECT_EQ(BidiClassOf(U'\u0628'), C::AL); // beh
    EXPECT_EQ(BidiClassOf(U'7'), C::EN);
    EXPECT_EQ(BidiClassOf(U'\u0663'), C::AN); // Arabic-Indic three
    EXPECT_EQ(BidiClassOf(U' '), C::WS);
    EXPECT_EQ(BidiClassOf(U'\u064E'), C::NSM); // fatha
    EXPECT_EQ(BidiClassOf(U'!'), C::ON);
    EXPECT_GT(BracketOf(U'('), 0);
    EXPECT_EQ(BracketOf(U')'), -BracketOf(U'('));
    EXPECT_NE(BracketOf(U']'), BracketOf(U')'));
    EXPECT_EQ(BracketOf(U'a'), 0);
}

TEST(BidiLevels, VisualOrderOfNestedLevels)
{
    // Levels 0 1 2 2 1 0: the inner pair reads forward inside the reversed run.
    EXPECT_EQ(Joined(VisualOrder({0, 1, 2, 2, 1, 0})), "0 4 2 3 1 5");
    EXPECT_EQ(Joined(VisualOrder({})), "");
    EXPECT_EQ(Joined(VisualOrder({2, 2})), "0 1");
}

} // namespace
} // namespace morvel::htmlview
