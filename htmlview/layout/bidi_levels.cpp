/*
 * Implements the implicit part of the Unicode bidirectional algorithm for one paragraph.
 * ResolveBidiLevels drops X9 characters and treats isolate marks as ON. Over the characters it
 * keeps, it then runs weak types, paired brackets and neutrals in that order and maps each
 * resolved type to a level. Dropped characters take their left neighbour's level, and L1 is
 * applied last over the full text. FirstStrongLevel supplies the paragraph level, BracketOf fills
 * the optional bracket array, and VisualOrder turns the levels into display order.
 */
#include "htmlview/layout/bidi_levels.h"

#include <QChar>
#include <algorithm>

namespace morvel::htmlview {

namespace {

using C = TBidiClass;

// Characters X9 takes out of the text the rules see.
bool RemovedByX9(TBidiClass c)
{
    return c == C::BN || c == C::LRE || c == C::LRO || c == C::RLE || c == C::RLO || c == C::PDF;
}

bool IsNeutral(TBidiClass c)
{
    return c == C::B || c == C::S || c == C::WS || c == C::ON;
}

// The direction a character gives its neutral neighbours (N1): numbers
// count as R.
TBidiClass StrongDirection(TBidiClass c)
{
    // EN and AN fall through to R here, as does anything else that is not L; callers pass only
    // strong or number types.
    return c == C::L ? C::L : C::R;
}

// W1-W7 on the run sequence; sos and eos are the paragraph's direction.
void ResolveWeakTypes(std::vector<TBidiClass>& types, TBidiClass sos)
{
    const size_t count = types.size();
    // W1: each NSM reads types[i-1] after that entry may itself have been replaced, so a run of
    // marks all take the type before the run, or sos at the start.
    for (size_t i = 0; i < count; ++i)
        if (types[i] == C::NSM)
            types[i] = i == 0 ? sos : types[i - 1];
    // W2: an EN whose last strong type, sos included, is AL becomes AN.
    TBidiClass lastStrong = sos;
    for (TBidiClass& type : types) {
        if (type == C::L || type == C::R || type == C::AL)
            lastStrong = type;
        else if (type == C::EN && lastStrong == C::AL)
            type = C::AN;
    }
    // W3 runs only after W2, which still needs to tell AL from R.
    std::replace(types.begin(), types.end(), C::AL, C::R);
    // W4: a single separator between two equal number types joins them. ES joins only EN, CS joins
    // EN or AN. For example, EN CS EN becomes EN EN EN, while EN CS AN stays as it is.
    for (size_t i = 1; i + 1 < count; ++i) {
        const TBidiClass before = types[i - 1];
        if (before != types[i + 1])
            continue;
        if ((types[i] == C::ES && before == C::EN) || (types[i] == C::CS && (before == C::EN || before == C::AN)))
            types[i] = before;
    }
    // W5: a whole run of ET touching an EN on either side becomes EN. For example, ET ET EN
    // becomes EN EN EN.
    for (size_t i = 0; i < count;) {
        if (types[i] != C::ET) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < count && types[end] == C::ET)
            ++end;
        if ((i > 0 && types[i - 1] == C::EN) || (end < count && types[end] == C::EN))
            std::fill(types.begin() + long(i), types.begin() + long(end), C::EN);
        i = end;
    }
    // W6: separators and terminators still left over are neutrals from here on.
    for (TBidiClass& type : types)
        if (type == C::ES || type == C::ET || type == C::CS)
            type = C::ON;
    // W7: an EN with L, or an L sos, as its last strong type becomes L. The only ENs left are then
    // after R, which matters for the levels.
    lastStrong = sos;
    for (TBidiClass& type : types) {
        if (type == C::L || type == C::R)
            lastStrong = type;
        else if (type == C::EN && lastStrong == C::L)
            type = C::L;
    }
}

// clang-format off
// Paired brackets (opening, closing), their pair number one past the index.
constexpr std::pair<char32_t, char32_t> BracketPairs[] = {
    {U'(', U')'}, {U'[', U']'}, {U'{', U'}'}, {0x2045, 0x2046}, {0x207D, 0x207E}, {0x208D, 0x208E},
    {0x2308, 0x2309}, {0x230A, 0x230B}, {0x2329, 0x232A}, {0x27E8, 0x27E9}, {0x3008, 0x3009},
    {0x300A, 0x300B}, {0x300C, 0x300D}, {0x300E, 0x300F}, {0x3010, 0x3011}, {0x3014, 0x3015},
    {0xFF08, 0xFF09}, {0xFF3B, 0xFF3D}, {0xFF5B, 0xFF5D},
};
// clang-format on

// Deeper nesting than this pairs no more brackets (BD16).
constexpr size_t MaxBracketDepth = 63;

// The direction of the strong text before position at (numbers as R), or sos.
TBidiClass StrongBefore(const std::vector<TBidiClass>& types, size_t at, TBidiClass sos)
{
    while (at-- > 0)
        if (types[at] == C::L || types[at] == C::R || types[at] == C::EN || types[at] == C::AN)
            return StrongDirection(types[at]);
    return sos;
}

// N0: a bracket pair takes the embedding direction when the text inside has
// it, else the other direction found inside when the text before has it too.
void ResolvePairedBrackets(std::vector<TBidiClass>& types, const std::vector<int>& brackets, TBidiClass embedding)
{
    // Stack of open brackets not yet matched. Closing brackets are looked for in it top down.
    std::vector<std::pair<size_t, int>> open; // position, pair number
    std::vector<std::pair<size_t, size_t>> pairs;
    for (size_t i = 0; i < types.size(); ++i) {
        // Only a bracket still ON after the weak rules can pair.
        if (types[i] != C::ON || brackets[i] == 0)
            continue;
        if (brackets[i] > 0) {
            // At 63 open brackets the scan stops, and pairs found before that point are still
            // resolved.
            if (open.size() == MaxBracketDepth)
                break;
            open.emplace_back(i, brackets[i]);
            continue;
        }
        // A closing bracket matches the nearest open one with the same pair number and discards
        // every open bracket above it. A closer with no match is ignored.
        for (size_t depth = open.size(); depth-- > 0;)
            if (open[depth].second == -brackets[i]) {
                pairs.emplace_back(open[depth].first, i);
                open.resize(depth);
                break;
            }
    }
    // Pairs are resolved in order of their opening bracket. A bracket set to L or R here counts as
    // strong text for StrongBefore in later pairs.
    std::sort(pairs.begin(), pairs.end());
    for (const auto& [first, last] : pairs) {
        bool embeddingInside = false;
        bool otherInside = false;
        for (size_t i = first + 1; i < last; ++i) {
            if (types[i] != C::L && types[i] != C::R && types[i] != C::EN && types[i] != C::AN)
                continue;
            (StrongDirection(types[i]) == embedding ? embeddingInside : otherInside) = true;
        }
        const TBidiClass other = embedding == C::L ? C::R : C::L;
        // For example, with embedding L, brackets around R text that follow R text become R. With
        // L text before them they take L.
        if (embeddingInside)
            types[first] = types[last] = embedding;
        else if (otherInside)
            types[first] = types[last] = StrongBefore(types, first, embedding) == other ? other : embedding;
    }
}

// N1, N2.
void ResolveNeutralTypes(std::vector<TBidiClass>& types, TBidiClass embedding)
{
    const size_t count = types.size();
    for (size_t i = 0; i < count;) {
        if (!IsNeutral(types[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < count && IsNeutral(types[end]))
            ++end;
        // The sides of a neutral run are judged by StrongDirection, so numbers count as R. The
        // text edges use the embedding direction.
        const TBidiClass before = i == 0 ? embedding : StrongDirection(types[i - 1]);
        const TBidiClass after = end == count ? embedding : StrongDirection(types[end]);
        // For example, with embedding L, the sequence R WS R gives WS R, while R WS L gives WS L.
        std::fill(types.begin() + long(i), types.begin() + long(end), before == after ? before : embedding);
        i = end;
    }
}

} // namespace

TBidiClass BidiClassOf(char32_t code)
{
    switch (QChar::direction(code)) {
    case QChar::DirL:
        return C::L;
    case QChar::DirR:
        return C::R;
    case QChar::DirEN:
        return C::EN;
    case QChar::DirES:
        return C::ES;
    case QChar::DirET:
        return C::ET;
    case QChar::DirAN:
        return C::AN;
    case QChar::DirCS:
        return C::CS;
    case QChar::DirB:
        return C::B;
    case QChar::DirS:
        return C::S;
    case QChar::DirWS:
        return C::WS;
    case QChar::DirON:
        return C::ON;
    case QChar::DirLRE:
        return C::LRE;
    case QChar::DirLRO:
        return C::LRO;
    case QChar::DirAL:
        return C::AL;
    case QChar::DirRLE:
        return C::RLE;
    case QChar::DirRLO:
        return C::RLO;
    case QChar::DirPDF:
        return C::PDF;
    case QChar::DirNSM:
        return C::NSM;
    case QChar::DirBN:
        return C::BN;
    case QChar::DirLRI:
        return C::LRI;
    case QChar::DirRLI:
        return C::RLI;
    case QChar::DirFSI:
        return C::FSI;
    case QChar::DirPDI:
        return C::PDI;
    }
    // Any direction not matched above is treated as a neutral.
    return C::ON;
}

int BracketOf(char32_t code)
{
    // Linear search. Pair numbers start at 1, so 0 can mean no bracket. For example, '[' gives 2
    // and ']' gives -2.
    for (size_t i = 0; i < std::size(BracketPairs); ++i) {
        if (BracketPairs[i].first == code)
            return int(i) + 1;
        if (BracketPairs[i].second == code)
            return -(int(i) + 1);
    }
    return 0;
}

int FirstStrongLevel(const std::vector<TBidiClass>& classes)
{
    // Text inside an isolate does not decide the paragraph's direction.
    int isolates = 0;
    // Isolate marks nest by counting. A PDI with no open isolate is skipped.
    for (const TBidiClass c : classes) {
        if (c == C::LRI || c == C::RLI || c == C::FSI)
            ++isolates;
        else if (c == C::PDI && isolates > 0)
            --isolates;
        else if (isolates == 0 && c == C::L)
            return 0;
        else if (isolates == 0 && (c == C::R || c == C::AL))
            return 1;
    }
    // Text with no strong character outside isolates is left to right.
    return 0;
}

std::vector<uint8_t> ResolveBidiLevels(const std::vector<TBidiClass>& classes, int paragraphLevel,
                                       const std::vector<int>& brackets)
{
    // Only the low bit is kept, so any even level acts as 0 and any odd level as 1.
    paragraphLevel &= 1;
    const auto base = uint8_t(paragraphLevel);
    const TBidiClass embedding = paragraphLevel == 1 ? C::R : C::L;
    std::vector<size_t> kept;
    std::vector<TBidiClass> types;
    std::vector<int> keptBrackets;
    kept.reserve(classes.size());
    types.reserve(classes.size());
    for (size_t i = 0; i < classes.size(); ++i) {
        if (RemovedByX9(classes[i]))
            continue;
        kept.push_back(i);
        // A missing or short brackets vector counts as no brackets for the characters past its
        // end.
        keptBrackets.push_back(i < brackets.size() ? brackets[i] : 0);
        // With no explicit levels, isolate marks are neutrals of the text.
        const TBidiClass c = classes[i];
        types.push_back(c == C::LRI || c == C::RLI || c == C::FSI || c == C::PDI ? C::ON : c);
    }
    ResolveWeakTypes(types, embedding);
    ResolvePairedBrackets(types, keptBrackets, embedding);
    ResolveNeutralTypes(types, embedding);

    // Levels are indexed by the original positions. kept maps each resolved type back to its
    // character.
    std::vector<uint8_t> levels(classes.size(), base);
    for (size_t k = 0; k < kept.size(); ++k) {
        const TBidiClass type = types[k];
        uint8_t level = base;
        // I1: at level 0, R goes up 1 and numbers go up 2. I2: at level 1, L and numbers go up 1.
        // For example, R at level 0 gives 1, and EN after R gives 2.
        if (paragraphLevel == 0)
            level += type == C::R ? 1 : type == C::AN || type == C::EN ? 2 : 0;
        else
            level += type == C::L || type == C::EN || type == C::AN ? 1 : 0;
        levels[kept[k]] = level;
    }
    // Runs left to right, so a dropped character copies a neighbour that is already final. A whole
    // run of dropped characters takes the level before the run.
    for (size_t i = 0; i < classes.size(); ++i)
        if (RemovedByX9(classes[i]))
            levels[i] = i == 0 ? base : levels[i - 1];

    // L1: separators, and the blanks before them or at the end.
    bool trailing = true;
    // The scan runs backwards with trailing set, so blanks at the very end take the paragraph
    // level. Each separator then starts a new run of blanks before it.
    for (size_t i = classes.size(); i-- > 0;) {
        const TBidiClass c = classes[i];
        if (c == C::S || c == C::B) {
            levels[i] = base;
            trailing = true;
        } else if (trailing &&
                   (c == C::WS || c == C::LRI || c == C::RLI || c == C::FSI || c == C::PDI || RemovedByX9(c))) {
            levels[i] = base;
        } else {
            trailing = false;
        }
    }
    return levels;
}

std::vector<int> VisualOrder(const std::vector<uint8_t>& levels)
{
    std::vector<int> order(levels.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    if (levels.empty())
        return order;
    // Pieces are reversed from the highest level down to the lowest odd level. With no odd level
    // the loop does nothing.
    const uint8_t highest = *std::max_element(levels.begin(), levels.end());
    uint8_t lowestOdd = 255;
    for (const uint8_t level : levels)
        if (level % 2 == 1)
            lowestOdd = std::min(lowestOdd, level);
    // Each pass reverses every maximal run at or above the level. For example, levels 0 1 1 0 give
    // the order 0 2 1 3.
    for (int level = highest; level >= int(lowestOdd) && level > 0; --level) {
        for (size_t i = 0; i < levels.size();) {
            // Levels are read through order, because earlier passes have already moved the pieces.
            if (levels[size_t(order[i])] < level) {
                ++i;
                continue;
            }
            size_t end = i;
            while (end < levels.size() && levels[size_t(order[end])] >= level)
                ++end;
            std::reverse(order.begin() + long(i), order.begin() + long(end));
            i = end;
        }
    }
    return order;
}

} // namespace morvel::htmlview
