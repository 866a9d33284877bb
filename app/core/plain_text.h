#pragma once
// A plain text and where its pieces start, for a view that lays out and
// paints only what is in sight. A line longer than a piece is cut into
// pieces (at a blank near the cut when there is one), so that no layout
// ever handles more than a piece; every other line is one piece. The index
// is built a part at a time, so that a big text shows its start at once.

#include <QString>
#include <QStringView>

#include <vector>

namespace morvel {

class TPlainText {
public:
    // The most characters a piece holds.
    static constexpr qsizetype kPieceChars = 4096;

    // Takes the text ('\n' ends a line) and indexes none of it yet. The
    // text it held before is wiped.
    void Reset(QString text);
    void Wipe() { Reset(QString()); }
    // Indexes about Chars more characters; true once the whole text is.
    bool IndexMore(qsizetype chars);
    bool Indexed() const { return indexed_ == text_.size(); }

    // What is indexed so far: positions 0 to Size() are valid.
    qsizetype Size() const { return indexed_; }
    const QString& Text() const { return text_; }

    int PieceCount() const { return static_cast<int>(starts_.size()); }
    qsizetype PieceStart(int piece) const { return starts_[static_cast<std::size_t>(piece)]; }
    // Where the piece's characters end: before its line break, if any.
    qsizetype PieceEnd(int piece) const;
    QStringView Piece(int piece) const;
    // The piece a position is in: a position between two pieces of a line
    // is the second's start.
    int PieceAt(qsizetype position) const;

    // Lines are counted from 0; a line break ends one and starts the next.
    int LineOfPiece(int piece) const;
    int FirstPieceOfLine(int piece) const;
    int LineCount() const { return PieceCount() - static_cast<int>(continued_.size()); }
    qsizetype LineStart(int line) const;
    QStringView Line(int line) const;
    // Calls F with each line indexed, in order.
    template <typename F>
    void ForEachLine(F&& f) const
    {
        qsizetype start = 0;
        for (int piece = 0; piece < PieceCount(); ++piece) {
            if (piece + 1 < PieceCount() && continues(piece + 1))
                continue;
            const qsizetype end = PieceEnd(piece);
            f(QStringView(text_).sliced(start, end - start));
            start = end + 1;
        }
    }

private:
    bool continues(int piece) const;

    QString text_;
    qsizetype indexed_ = 0;
    // The start of every piece, and (sorted) the pieces that continue a line.
    std::vector<qsizetype> starts_{0};
    std::vector<int> continued_;
};

} // namespace morvel
