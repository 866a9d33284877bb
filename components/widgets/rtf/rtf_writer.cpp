/*
 * Turns a character range of a QTextDocument into RTF text. WriteRtf clamps the range, then a
 * one-use RtfWriter walks the blocks: each block becomes a \pard paragraph with its alignment and
 * indents. Each text fragment becomes its own brace group of character words, and each object
 * marker becomes a PNG \pict group. Font and colour numbers are handed out while the body is
 * written, so the tables are only complete at the end; Header is therefore built last and put in
 * front of the body.
 */
#include "components/widgets/rtf/rtf_writer.h"

#include "components/widgets/encoding/ansi_codepage.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <vector>

namespace morvel {

namespace {

// 1440 twips to the inch divided by 96 pixels to the inch gives 15.
constexpr double kTwipsPerPixel = 15.0; // at 96 dots per inch, as the reader takes them
// Counted in data bytes, so each hex line holds 128 characters.
constexpr int kHexBytesPerLine = 64;
// Qt keeps a line break inside a paragraph as this character; it becomes \line.
constexpr char16_t kLineSeparator = 0x2028;
// Qt marks where an inline object such as an image sits with this character.
constexpr char16_t kObjectReplacement = 0xFFFC;

// Writes a numbered control word, e.g. ("fs", 24) gives \fs24 and ("fi", -300) gives \fi-300;
// callers add the space or brace that ends it before any text.
void appendNumber(std::string& out, std::string_view word, long long value)
{
    out += '\\';
    out += word;
    out += std::to_string(value);
}

// Rounds to the nearest twip: 40 px gives 600, and 2.5 px gives 37.5, which lround makes 38.
int twips(double pixels)
{
    return static_cast<int>(std::lround(pixels * kTwipsPerPixel));
}

// Windows-1252 byte of a character, or -1 when the code page has none.
int ansiByte(char16_t c)
{
    // In the range A0 to FF, Windows-1252 matches the Unicode code points, so the character is its
    // own byte. A '?' answer is taken as "no mapping"; a real '?' is below 0x7F and never gets
    // here.
    if (c >= 0xA0 && c <= 0xFF)
        return c;
    const std::string byte = ToWindows1252(QString(QChar(c)));
    return byte.size() == 1 && byte[0] != '?' ? static_cast<unsigned char>(byte[0]) : -1;
}

void appendText(std::string& out, QStringView text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\t') {
            out += "\\tab ";
        } else if (c == kLineSeparator) {
            out += "\\line ";
        } else if (c < 0x20 || c == kObjectReplacement) {
            // Controls mean nothing in a paragraph, and an object marker
            // without its object would show as a stray box.
        } else if (c < 0x7F) {
            out += static_cast<char>(c);
        } else if (const int byte = QChar::isSurrogate(c) ? -1 : ansiByte(c); byte >= 0) {
            // e.g. U+00E9 has byte 0xE9 and is written \'e9.
            out += "\\'";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            // A signed 16-bit number; each half of a surrogate pair on its own.
            appendNumber(out, "u", static_cast<short>(c));
            out += '?';
        }
    }
}

// Prefers the families list and falls back to the single family property; it is empty when neither
// is set, and then the run gets no \f word.
QStringList familiesOf(const QTextCharFormat& format)
{
    QStringList families = format.property(QTextFormat::FontFamilies).toStringList();
    if (families.isEmpty() && format.hasProperty(QTextFormat::FontFamily))
        families << format.property(QTextFormat::FontFamily).toString();
    return families;
}

// An image resource may be held as an image, a pixmap or encoded bytes; any other type gives a
// null image, and the picture is then skipped.
QImage imageOf(const QVariant& resource)
{
    switch (resource.typeId()) {
    case QMetaType::QImage:
        return resource.value<QImage>();
    case QMetaType::QPixmap:
        return resource.value<QPixmap>().toImage();
    case QMetaType::QByteArray:
        return QImage::fromData(resource.toByteArray());
    default:
        return {};
    }
}

// Used once per WriteRtf call: the tables and body grow while Write runs, so a second Write would
// repeat them.
class RtfWriter {
public:
    RtfWriter(const QTextDocument& document, const RtfWriteOptions& options) : document_(document), options_(options)
    {
        // Font 0 is the document's own font, which text without a font of
        // its own shows in.
        fonts_.push_back(document.defaultFont().family());
    }

    std::string Write(int start, int end);

private:
    void Paragraph(const QTextBlock& block, int start, int end);
    void Run(const QTextCharFormat& format, QStringView text);
    void Picture(const QTextImageFormat& format);
    int FontIndex(const QString& family);
    int ColorIndex(const QColor& color);
    std::string Header() const;

    const QTextDocument& document_;
    RtfWriteOptions options_;
    // The position in this list is the \fN number written.
    std::vector<QString> fonts_;
    std::vector<QRgb> colors_; // table entries from 1; 0 is the automatic colour
    // The paragraphs and runs, written before the header because they fill the tables.
    std::string body_;
};

std::string RtfWriter::Write(int start, int end)
{
    // The block holding end ends the loop, so no \par follows it. A range inside one block gives
    // one paragraph and no \par.
    const QTextBlock last = document_.findBlock(end);
    for (QTextBlock block = document_.findBlock(start); block.isValid(); block = block.next()) {
        Paragraph(block, start, end);
        if (block == last)
            break;
        body_ += "\\par\r\n";
    }
    return Header() + body_ + "}\r\n";
}

void RtfWriter::Paragraph(const QTextBlock& block, int start, int end)
{
    const QTextBlockFormat format = block.blockFormat();
    body_ += "\\pard";
    const Qt::Alignment alignment = format.alignment();
    // Justify is tested first so that it wins. Left alignment and no alignment both give \ql.
    if (alignment & Qt::AlignJustify)
        body_ += "\\qj";
    else if (alignment & Qt::AlignHCenter)
        body_ += "\\qc";
    else if (alignment & Qt::AlignRight)
        body_ += "\\qr";
    else
        body_ += "\\ql";
    // RTF has one left indent, so Qt's margin and its indent levels are added together: a margin
    // of 10, 2 levels and an indentWidth of 40 give 90 px, which is 1350 twips.
    const double left = format.leftMargin() + format.indent() * document_.indentWidth();
    if (const int value = twips(left); value != 0)
        appendNumber(body_, "li", value);
    if (const int value = twips(format.rightMargin()); value != 0)
        appendNumber(body_, "ri", value);
    if (const int value = twips(format.textIndent()); value != 0)
        appendNumber(body_, "fi", value);
    // Ends the last control word before the paragraph's text.
    body_ += ' ';

    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        // Clips each fragment to the range: a fragment 10..20 with range 15..30 gives 15..20,
        // taken with mid(5, 5); a fragment outside the range gives from >= to.
        const int from = std::max(fragment.position(), start);
        const int to = std::min(fragment.position() + fragment.length(), end);
        if (from >= to)
            continue;
        const QTextCharFormat charFormat = fragment.charFormat();
        const QString text = fragment.text().mid(from - fragment.position(), to - from);
        if (!charFormat.isImageFormat()) {
            Run(charFormat, text);
            continue;
        }
        // Each object marker of the fragment is one picture of the same format.
        for (const QChar c : text)
            if (c == kObjectReplacement && options_.pictures)
                Picture(charFormat.toImageFormat());
    }
}

void RtfWriter::Run(const QTextCharFormat& format, QStringView text)
{
    std::string words;
    // Each run is its own group, so its formatting ends at the closing brace and no \b0-style word
    // is needed. Only weights above Medium count as bold.
    if (format.fontWeight() > QFont::Medium)
        words += "\\b";
    if (format.fontItalic())
        words += "\\i";
    // A link's underline and colour are the pane's marking of it, made
    // again when the text is shown.
    const bool link = format.isAnchor();
    if (format.fontUnderline() && !link)
        words += "\\ul";
    if (format.fontStrikeOut())
        words += "\\strike";
    if (const QStringList families = familiesOf(format); !families.isEmpty() && !families.front().isEmpty())
        appendNumber(words, "f", FontIndex(families.front()));
    // \fs counts half-points, so 10.5 pt gives 21. A size of 0 means none was set, and the run
    // keeps the reader's default.
    if (const double points = format.fontPointSize(); points > 0)
        appendNumber(words, "fs", std::lround(points * 2));
    if (const QBrush brush = format.foreground(); !link && brush.style() != Qt::NoBrush && brush.color().isValid())
        appendNumber(words, "cf", ColorIndex(brush.color()));
    body_ += '{';
    if (!words.empty())
        body_ += words + ' ';
    appendText(body_, text);
    body_ += '}';
}

void RtfWriter::Picture(const QTextImageFormat& format)
{
    // The image is looked up by the format's name as a resource URL. Whatever form it is stored
    // in, it is encoded again as PNG, so only \pngblip is ever written.
    const QImage image = imageOf(document_.resource(QTextDocument::ImageResource, QUrl(format.name())));
    if (image.isNull())
        return;
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return;
    // The shown size comes from the format when it sets one, else from the image's pixel size;
    // picw and pich always give the stored pixel size.
    const double width = format.width() > 0 ? format.width() : image.width();
    const double height = format.height() > 0 ? format.height() : image.height();
    body_ += "{\\pict\\pngblip";
    appendNumber(body_, "picw", image.width());
    appendNumber(body_, "pich", image.height());
    appendNumber(body_, "picwgoal", twips(width));
    appendNumber(body_, "pichgoal", twips(height));
    body_ += "\r\n";
    const QByteArray hex = png.toHex();
    for (qsizetype i = 0; i < hex.size(); i += 2 * kHexBytesPerLine) {
        const qsizetype length = std::min<qsizetype>(2 * kHexBytesPerLine, hex.size() - i);
        body_.append(hex.constData() + i, static_cast<std::size_t>(length));
        body_ += "\r\n";
    }
    body_ += '}';
}

// Linear search; a family's first use appends it, so numbers follow first appearance after font 0.
int RtfWriter::FontIndex(const QString& family)
{
    const auto found = std::find(fonts_.begin(), fonts_.end(), family);
    if (found != fonts_.end())
        return static_cast<int>(found - fonts_.begin());
    fonts_.push_back(family);
    return static_cast<int>(fonts_.size()) - 1;
}

int RtfWriter::ColorIndex(const QColor& color)
{
    // Alpha is forced opaque, so a half-transparent red and an opaque red share one entry.
    const QRgb rgb = color.rgb() | 0xFF000000u;
    const auto found = std::find(colors_.begin(), colors_.end(), rgb);
    if (found != colors_.end())
        return static_cast<int>(found - colors_.begin()) + 1;
    colors_.push_back(rgb);
    return static_cast<int>(colors_.size());
}

std::string RtfWriter::Header() const
{
    // \deff0 makes font 0, the document's font, the default for text with no \f.
    std::string header = options_.plainRtf ? "{\\rtf1\\ansi\\deff0" : "{\\rtf1\\ansi\\ansicpg1252\\deff0";
    header += "{\\fonttbl";
    for (std::size_t i = 0; i < fonts_.size(); ++i) {
        header += '{';
        appendNumber(header, "f", static_cast<long long>(i));
        header += ' ';
        // A ';' would end the name early.
        appendText(header, QString(fonts_[i]).remove(u';'));
        header += ";}";
    }
    // The empty entry before the first ';' is colour 0, the automatic colour.
    header += "}{\\colortbl ;";
    for (const QRgb rgb : colors_) {
        appendNumber(header, "red", qRed(rgb));
        appendNumber(header, "green", qGreen(rgb));
        appendNumber(header, "blue", qBlue(rgb));
        header += ';';
    }
    header += "}\r\n";
    return header;
}

} // namespace

// characterCount includes the last paragraph separator, so textEnd is the position just after the
// last real character: for "ab" the count is 3 and textEnd is 2. start is then clamped into [0,
// end], so WriteRtf(doc, 5) on "ab" gives start = end = 2 and one empty paragraph.
std::string WriteRtf(const QTextDocument& document, int start, int end, const RtfWriteOptions& options)
{
    const int textEnd = document.characterCount() - 1;
    end = end < 0 ? textEnd : std::min(end, textEnd);
    start = std::clamp(start, 0, end);
    return RtfWriter(document, options).Write(start, end);
}

} // namespace morvel
