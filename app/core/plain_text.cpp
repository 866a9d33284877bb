#include "app/core/plain_text.h"

#include <algorithm>

namespace morvel {

namespace {

// A cut this close to a piece's end may move back to just after a blank.
constexpr qsizetype kBlankReach = 256;

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

void TPlainText::Reset(QString text)
{
    text_.fill(QChar(0));
    text_ = std::move(text);
    indexed_ = 0;
    // Room for every line at once: growing the index while it is built
    // would copy it all, in one turn, again and again.
    std::vector<qsizetype> starts;
    starts.reserve(static_cast<std::size_t>(std::count(text_.cbegin(), text_.cend(), u'\n')) + 1);
    starts.push_back(0);
    starts_.swap(starts);
    std::vector<int>().swap(continued_);
}

bool TPlainText::IndexMore(qsizetype chars)
{
    const QStringView text(text_);
    const qsizetype stop = std::min(text_.size(), indexed_ + std::max<qsizetype>(chars, 1));
    while (indexed_ < stop) {
        const qsizetype pieceStart = starts_.back();
        // A piece holds up to kPieceChars characters and its line break.
        const qsizetype limit = std::min(text_.size(), pieceStart + kPieceChars + 1);
        const qsizetype found = text.sliced(indexed_, limit - indexed_).indexOf(u'\n');
        if (found >= 0) {
            indexed_ += found + 1;
            starts_.push_back(indexed_);
            continue;
        }
        if (limit == text_.size() && limit - pieceStart <= kPieceChars) {
            indexed_ = limit;
            break;
        }
        qsizetype cut = pieceStart + kPieceChars;
        for (qsizetype at = cut; at > cut - kBlankReach; --at)
            if (isBlank(text[at - 1])) {
                cut = at;
                break;
            }
        if (text[cut - 1].isHighSurrogate())
            --cut;
        continued_.push_back(PieceCount());
        starts_.push_back(cut);
        indexed_ = cut;
    }
    return Indexed();
}

bool TPlainText::continues(int piece) const
{
    return std::binary_search(continued_.begin(), continued_.end(), piece);
}

qsizetype TPlainText::PieceEnd(int piece) const
{
    if (piece + 1 >= PieceCount())
        return indexed_;
    const qsizetype next = PieceStart(piece + 1);
    return continues(piece + 1) ? next : next - 1;
}

QStringView TPlainText::Piece(int piece) const
{
    const qsizetype start = PieceStart(piece);
    return QStringView(text_).sliced(start, PieceEnd(piece) - start);
}

int TPlainText::PieceAt(qsizetype position) const
{
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), position);
    return std::max(0, static_cast<int>(after - starts_.begin()) - 1);
}

int TPlainText::LineOfPiece(int piece) const
{
    const auto upTo = std::upper_bound(continued_.begin(), continued_.end(), piece);
    return piece - static_cast<int>(upTo - continued_.begin());
}

int TPlainText::FirstPieceOfLine(int piece) const
{
    while (piece > 0 && continues(piece))
        --piece;
    return piece;
}

qsizetype TPlainText::LineStart(int line) const
{
    // The first piece whose line is Line: lines grow with the pieces.
    int low = 0;
    int high = PieceCount() - 1;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (LineOfPiece(middle) < line)
            low = middle + 1;
        else
            high = middle;
    }
    return PieceStart(low);
}

QStringView TPlainText::Line(int line) const
{
    if (line < 0 || line >= LineCount())
        return {};
    const qsizetype start = LineStart(line);
    const qsizetype end = line + 1 < LineCount() ? LineStart(line + 1) - 1 : indexed_;
    return QStringView(text_).sliced(start, end - start);
}

} // namespace morvel
