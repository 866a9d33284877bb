// The bidi levels of a text section and the visual order of a line's
// pieces: the text keeps its stored order, only where pieces land changes.
#include "htmlview/layout/section.h"

#include "htmlview/layout/bidi_levels.h"
#include "htmlview/layout/document.h"
#include "htmlview/base/utf8_text.h"

#include <algorithm>

namespace morvel::htmlview {

namespace {

bool IsImageChar(char c)
{
    return c == ImgPan || c == ImgNoBr;
}

bool IsControlChar(char c)
{
    return c == FmCtl || c == FmCtlNoBr;
}

// Whether a character has a right-to-left class or could change a
// neighbour's level; text without any resolves to level 0 when the
// paragraph is left to right.
bool TurnsRightToLeft(TBidiClass c)
{
    return c == TBidiClass::R || c == TBidiClass::AL || c == TBidiClass::AN || c == TBidiClass::RLE ||
           c == TBidiClass::RLO || c == TBidiClass::RLI;
}

} // namespace

void TSection::ResolveBidi()
{
    if (levelsLength_ == Len() && levelsDir_ == TextDir)
        return;
    levelsLength_ = Len();
    levelsDir_ = TextDir;
    levels_.clear();
    paragraphLevel_ = TextDir == tdRightToLeft ? 1 : 0;
    // Right-to-left characters start at U+0590, whose UTF-8 leads with 0xD6
    // or above: text without such bytes is all level 0 in a left-to-right
    // paragraph.
    if (TextDir != tdRightToLeft &&
        std::none_of(Buff.begin(), Buff.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xD6; }))
        return;

    // One class per character; starts[i] is its first byte.
    std::vector<TBidiClass> classes;
    std::vector<int> brackets;
    std::vector<int> starts;
    bool rightToLeft = false;
    for (int pos = 0; pos < Len();) {
        int count = 0;
        const TFontObj* run = SectionFonts.GetFontObjAt(pos, Len(), count);
        const int end = pos + std::max(count, 1);
        const bool utf8 = run != nullptr && run->TheFont().Charset == UTF8_CHARSET;
        while (pos < end) {
            const auto byte = static_cast<unsigned char>(Buff[size_t(pos)]);
            starts.push_back(pos);
            char32_t code = byte;
            if (byte >= 0x80 && utf8) {
                size_t next = size_t(pos);
                code = DecodeUtf8Char(Buff, next);
                pos = int(std::min(next, size_t(end)));
            } else {
                ++pos;
            }
            // Images and controls are neutral, as the object replacement
            // character is.
            const TBidiClass c = byte < 0x20 ? TBidiClass::ON : BidiClassOf(code);
            classes.push_back(c);
            brackets.push_back(c == TBidiClass::ON && byte >= 0x20 ? BracketOf(code) : 0);
            rightToLeft = rightToLeft || TurnsRightToLeft(c);
        }
    }
    if (TextDir == tdAuto)
        paragraphLevel_ = FirstStrongLevel(classes);
    if (!rightToLeft && paragraphLevel_ == 0)
        return;
    const std::vector<uint8_t> levels = ResolveBidiLevels(classes, paragraphLevel_, brackets);
    levels_.resize(size_t(Len()));
    starts.push_back(Len());
    for (size_t i = 0; i < levels.size(); ++i)
        std::fill(levels_.begin() + starts[i], levels_.begin() + starts[i + 1], levels[i]);
}

std::vector<TLinePiece> TSection::VisualPieces(const LineRec& line, int selStart, int selEnd)
{
    ResolveBidi();
    const int end = std::min(line.Start + line.Ln, Len());
    // L1: the line's trailing blanks take the paragraph level; they are
    // laid last, where they push nothing aside.
    int textEnd = end;
    while (textEnd > line.Start && Buff[size_t(textEnd - 1)] == ' ')
        --textEnd;

    std::vector<TLinePiece> pieces;
    int pos = std::max(line.Start, 0);
    while (pos < end) {
        TLinePiece piece;
        piece.Start = pos;
        piece.Level = pos < textEnd ? LevelAt(pos) : uint8_t(paragraphLevel_);
        const char c = Buff[size_t(pos)];
        if (IsImageChar(c)) {
            const TImageObj* image = SectionImages.FindImage(pos);
            if (image != nullptr && !image->IsFloat())
                piece.Width = image->ImageWidth + 2 * image->HSpace;
            piece.End = ++pos;
        } else if (IsControlChar(c)) {
            const TFormControlObj* control = FormControls.FindControl(pos);
            if (control != nullptr && control->HasWindowedControl())
                piece.Width = control->Width();
            piece.End = ++pos;
        } else {
            int pieceEnd = PieceEnd(pos, end);
            for (const int cut : {selStart, selEnd, textEnd})
                if (cut > pos && cut < pieceEnd)
                    pieceEnd = cut;
            if (!levels_.empty() && pos < textEnd)
                for (int i = pos + 1; i < pieceEnd; ++i)
                    if (levels_[size_t(i)] != piece.Level) {
                        pieceEnd = i;
                        break;
                    }
            piece.Width = PieceWidth(*SectionFonts.GetFontAt(pos), pos, pieceEnd - pos);
            piece.End = pos = pieceEnd;
        }
        pieces.push_back(piece);
    }

    const bool reorder = std::any_of(pieces.begin(), pieces.end(), [](const TLinePiece& p) { return p.Level > 0; });
    if (reorder) {
        const auto trailing =
            std::find_if(pieces.begin(), pieces.end(), [textEnd](const TLinePiece& p) { return p.Start >= textEnd; });
        std::vector<uint8_t> levels;
        for (auto piece = pieces.begin(); piece != trailing; ++piece)
            levels.push_back(piece->Level);
        std::vector<TLinePiece> visual;
        visual.reserve(pieces.size());
        for (const int index : VisualOrder(levels))
            visual.push_back(pieces[size_t(index)]);
        visual.insert(visual.end(), trailing, pieces.end());
        pieces = std::move(visual);
    }
    int x = 0;
    for (TLinePiece& piece : pieces) {
        piece.X = x;
        x += piece.Width;
    }
    return pieces;
}

int TSection::VisualCountAt(const LineRec& line, int offset, int& boundaryX)
{
    const std::vector<TLinePiece> pieces = VisualPieces(line, -1, -1);
    if (pieces.empty()) {
        boundaryX = 0;
        return 0;
    }
    auto piece =
        std::find_if(pieces.begin(), pieces.end(), [offset](const TLinePiece& p) { return offset < p.X + p.Width; });
    if (piece == pieces.end())
        --piece;
    const int length = piece->End - piece->Start;
    // Pixels from the piece's reading start: its right end when it runs
    // right to left.
    const int into =
        std::clamp(piece->RightToLeft() ? piece->X + piece->Width - offset : offset - piece->X, 0, piece->Width);
    int count = FitAdvance(piece->Start, length, into);
    if (count < length) {
        // The next character counts when more than half of it is passed.
        const int before = AdvanceWidth(piece->Start, count);
        const int after = AdvanceWidth(piece->Start, count + 1);
        if (2 * (into - before) > after - before)
            ++count;
        if (Document->Charset == UTF8_CHARSET)
            count = int(NextUtf8Boundary(Buff, size_t(piece->Start + count))) - piece->Start;
    }
    const int passed = AdvanceWidth(piece->Start, count);
    boundaryX = piece->RightToLeft() ? piece->X + piece->Width - passed : piece->X + passed;
    return piece->Start + count - line.Start;
}

int TSection::VisualCharX(const LineRec& line, int pos)
{
    for (const TLinePiece& piece : VisualPieces(line, -1, -1))
        if (pos >= piece.Start && pos < piece.End) {
            const int passed = AdvanceWidth(piece.Start, pos - piece.Start);
            return piece.RightToLeft() ? piece.X + piece.Width - passed : piece.X + passed;
        }
    return AdvanceWidth(line.Start, pos - line.Start);
}

} // namespace morvel::htmlview
