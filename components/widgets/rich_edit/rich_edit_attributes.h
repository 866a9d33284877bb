#pragma once
// Character and paragraph formats of the rich-edit control, one object per
// target: the text typed where nothing else is set (default), the selection,
// and the word at the caret.

#include <QColor>
#include <QFont>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>

namespace morvel {

class TMvxRichEdit;

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
enum class TFontPitch { fpDefault, fpVariable, fpFixed };

class TMvTextAttributes {
public:
    enum class TTarget { Default, Selection, Word };

    TMvTextAttributes(TMvxRichEdit& edit, TTarget target) : edit_(edit), target_(target) {}
    TMvTextAttributes(const TMvTextAttributes&) = delete;
    TMvTextAttributes& operator=(const TMvTextAttributes&) = delete;

    // Invalid: the automatic colour, the window's text colour.
    QColor Color() const;
    void SetColor(const QColor& color);
    QString Name() const;
    void SetName(const QString& name);
    // Points.
    int Size() const;
    void SetSize(int points);
    // fsBold | fsItalic | fsUnderline | fsStrikeOut.
    unsigned Style() const;
    void SetStyle(unsigned style);
    TFontPitch Pitch() const;
    void SetPitch(TFontPitch pitch);
    // Protected text is changed by the user only when OnProtectChange allows it.
    bool Protected() const;
    void SetProtected(bool on);

    // The whole format of the source's target written to this one.
    void Assign(const TMvTextAttributes& source);
    void Assign(const QFont& font);
    void AssignTo(QFont& font) const;

private:
    QTextCharFormat read() const;
    void write(const QTextCharFormat& format);
    QTextCursor targetCursor() const;

    TMvxRichEdit& edit_;
    TTarget target_;
};

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TNumberingStyle { nsNone, nsBullet };

// The paragraphs of the selection. Distances are in the document's pixels.
class TMvParaAttributes {
public:
    static constexpr int kMaxTabs = 32;

    explicit TMvParaAttributes(TMvxRichEdit& edit) : edit_(edit) {}
    TMvParaAttributes(const TMvParaAttributes&) = delete;
    TMvParaAttributes& operator=(const TMvParaAttributes&) = delete;

    TAlignment Alignment() const;
    void SetAlignment(TAlignment alignment);
    TNumberingStyle Numbering() const;
    // Bullets need room: on they indent by at least 10, off by nothing.
    void SetNumbering(TNumberingStyle numbering);
    // Where the first line starts.
    int FirstIndent() const;
    void SetFirstIndent(int points);
    // Where the following lines start, from the first line's start.
    int LeftIndent() const;
    void SetLeftIndent(int points);
    int RightIndent() const;
    void SetRightIndent(int points);
    int TabCount() const;
    int Tab(int index) const;
    // Raises the tab count to index + 1 when it is smaller.
    void SetTab(int index, int points);

    void Assign(const TMvParaAttributes& source);

private:
    QTextBlockFormat read() const;
    void write(const QTextBlockFormat& format);

    TMvxRichEdit& edit_;
};

} // namespace morvel
