/*
 * Turns a QTextDocument into one string that tests can compare. Blocks are visited in order and
 * joined by newlines. A paragraph with non-default alignment or indents gets a bracketed attribute
 * list. Each fragment becomes its plain text, a "<marks|text>" run, or an image tag. Every measure
 * goes through pixels, so values are rounded to whole numbers before they are compared.
 */
#include "rtf_dump.h"

#include <QColor>
#include <QFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

#include <cmath>
#include <vector>

namespace morvel::test {

namespace {

std::string pixels(double value)
{
    return std::to_string(std::lround(value));
}

} // namespace

std::string dump(const QTextDocument& document)
{
    std::string out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // The newline goes only between blocks, so the dump has no trailing newline, and a
        // document with one empty block dumps as "".
        if (block != document.begin())
            out += '\n';
        const QTextBlockFormat para = block.blockFormat();
        std::vector<std::string> attributes;
        // Only the horizontal flags are kept; left and default alignment add no attribute.
        const Qt::Alignment alignment = para.alignment() & Qt::AlignHorizontal_Mask;
        if (alignment == Qt::AlignHCenter)
            attributes.push_back("qc");
        else if (alignment == Qt::AlignRight)
            attributes.push_back("qr");
        else if (alignment == Qt::AlignJustify)
            attributes.push_back("qj");
        // All three indents are written together once any of them is non-zero: a text indent of
        // -24 alone gives "li=0 ri=0 fi=-24".
        if (para.leftMargin() != 0 || para.rightMargin() != 0 || para.textIndent() != 0) {
            attributes.push_back("li=" + pixels(para.leftMargin()));
            attributes.push_back("ri=" + pixels(para.rightMargin()));
            attributes.push_back("fi=" + pixels(para.textIndent()));
        }
        if (!attributes.empty()) {
            out += '[';
            for (std::size_t i = 0; i < attributes.size(); ++i)
                out += (i ? " " : "") + attributes[i];
            out += ']';
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            // An image fragment is shown only as its rounded size; its placeholder character is
            // not written as text.
            if (format.isImageFormat()) {
                const QTextImageFormat image = format.toImageFormat();
                out += "<img " + pixels(image.width()) + "x" + pixels(image.height()) + ">";
                continue;
            }
            std::string marks;
            const auto mark = [&marks](const std::string& m) { marks += (marks.empty() ? "" : " ") + m; };
            // Any weight at or above Bold counts, so heavier weights also show as "b".
            if (format.fontWeight() >= QFont::Bold)
                mark("b");
            if (format.fontItalic())
                mark("i");
            if (format.fontUnderline())
                mark("u");
            if (format.fontStrikeOut())
                mark("s");
            // An unset or zero point size adds no mark.
            if (format.fontPointSize() > 0)
                mark("pt=" + pixels(format.fontPointSize()));
            // Only an explicitly set foreground appears, written by QColor::name as "#rrggbb".
            if (format.hasProperty(QTextFormat::ForegroundBrush))
                mark(format.foreground().color().name().toStdString());
            const QStringList families = format.fontFamilies().toStringList();
            // The font is left out when it is exactly the document's default family alone.
            if (!families.isEmpty() && families != QStringList{document.defaultFont().family()})
                mark("font=" + families.join(',').toStdString());
            const std::string text = fragment.text().toStdString();
            out += marks.empty() ? text : "<" + marks + "|" + text + ">";
        }
    }
    return out;
}

} // namespace morvel::test
