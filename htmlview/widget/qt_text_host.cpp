#include "htmlview/widget/qt_text_host.h"

#include "htmlview/layout/mul_div.h"
#include "htmlview/base/utf8_text.h"
#include "htmlview/widget/qt_canvas.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QStringDecoder>
#include <QTextLayout>
#include <algorithm>
#include <mutex>
#include <optional>
#include <tuple>
#include <unordered_map>

namespace morvel::htmlview {

namespace {

constexpr int ScreenDpi = 96;
constexpr int PointsPerInch = 72;

// clang-format off
constexpr std::pair<int, const char*> CharsetCodePages[] = {
    {GREEK_CHARSET, "windows-1253"},    {TURKISH_CHARSET, "windows-1254"},
    {BALTIC_CHARSET, "windows-1257"},   {RUSSIAN_CHARSET, "windows-1251"},
    {EASTEUROPE_CHARSET, "windows-1250"},
};
// clang-format on

using TCodeTable = std::array<char16_t, 256>;

TCodeTable MakeCodeTable(const char* codePage)
{
    TCodeTable table{};
    QStringDecoder decoder(codePage);
    for (int byte = 0; byte < 256; ++byte) {
        const char c = char(byte);
        QString decoded = decoder.isValid() ? decoder.decode(QByteArrayView(&c, 1)) : QString();
        decoder.resetState();
        table[size_t(byte)] = decoded.size() == 1 && decoded[0] != QChar::ReplacementCharacter
                                  ? char16_t(decoded[0].unicode())
                                  : char16_t(byte);
    }
    return table;
}

const TCodeTable& CodeTable(int charset)
{
    static std::once_flag once;
    static std::array<TCodeTable, std::size(CharsetCodePages) + 1> tables;
    std::call_once(once, [] {
        tables[0] = MakeCodeTable("windows-1252");
        for (size_t i = 0; i < std::size(CharsetCodePages); ++i)
            tables[i + 1] = MakeCodeTable(CharsetCodePages[i].second);
    });
    for (size_t i = 0; i < std::size(CharsetCodePages); ++i)
        if (CharsetCodePages[i].first == charset)
            return tables[i + 1];
    return tables[0];
}

// Characters whose look depends on their neighbours: marks, joining and
// cluster-forming scripts, joiners and direction marks. Text holding none is
// measured and drawn a character at a time, which gives the same result
// faster.
bool NeedsShaping(char32_t code)
{
    // clang-format off
    constexpr std::pair<char32_t, char32_t> Ranges[] = {
        {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0590, 0x1CFF}, {0x200C, 0x200F},
        {0x202A, 0x202E}, {0x2066, 0x2069}, {0x20D0, 0x20FF}, {0xA800, 0xABFF},
        {0xFB1D, 0xFDFF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFE70, 0xFEFF},
        {0x10000, 0x10FFFF},
    };
    // clang-format on
    for (const auto& [first, last] : Ranges)
        if (code >= first && code <= last)
            return true;
    return false;
}

} // namespace

struct TQtTextHost::TFontEntry {
    QFont Font;
    // Font with shaping: asked to skip it, Qt lays out neither joining nor
    // mirroring nor right-to-left glyph order.
    QFont ShapingFont;
    TFontMetrics Metrics;
    const TCodeTable* Codes = nullptr;
    std::array<int, 256> Advances{};
    bool Utf8 = false;
    // UTF-8 text: advances of characters past the byte table, as met.
    std::unordered_map<char32_t, int> WideAdvances;
    // The font Qt prefers for Latin text: the one whose metrics are above.
    QRawFont Primary;
    // Metrics of the fonts that draw characters the primary font lacks, by
    // block of characters (a block falls back to one font).
    std::unordered_map<char32_t, std::optional<TFontMetrics>> Fallbacks;

    static constexpr int BlockBits = 7;

    // Null for a character the primary font draws.
    const TFontMetrics* FallbackMetrics(char32_t code)
    {
        if (Primary.supportsCharacter(code))
            return nullptr;
        auto found = Fallbacks.find(code >> BlockBits);
        if (found == Fallbacks.end())
            found = Fallbacks.emplace(code >> BlockBits, MeasureFallback(code)).first;
        return found->second ? &*found->second : nullptr;
    }

    // The metrics of the font that text layout picks for the character.
    std::optional<TFontMetrics> MeasureFallback(char32_t code) const
    {
        QTextLayout layout(QString::fromUcs4(&code, 1), Font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        for (const QGlyphRun& run : layout.glyphRuns()) {
            const QRawFont raw = run.rawFont();
            if (!raw.isValid())
                continue;
            TFontMetrics metrics;
            metrics.Ascent = qRound(raw.ascent());
            metrics.Descent = qRound(raw.descent());
            metrics.Height = metrics.Ascent + metrics.Descent;
            metrics.ExternalLeading = std::max(0, qRound(raw.leading()));
            return metrics;
        }
        return std::nullopt;
    }

    int Advance(char32_t code)
    {
        if (code < 0x80)
            return Advances[code];
        const auto found = WideAdvances.find(code);
        if (found != WideAdvances.end())
            return found->second;
        // The same measure as the byte table's, so that a character has one
        // advance in either kind of text.
        const QFontMetrics metrics(Font);
        const int advance = code <= 0xFFFF ? metrics.horizontalAdvance(QChar(char16_t(code)))
                                           : metrics.horizontalAdvance(QString::fromUcs4(&code, 1));
        WideAdvances.emplace(code, advance);
        return advance;
    }

    bool Shaped(std::string_view text) const
    {
        if (!Utf8)
            return false;
        // No character before U+0300 needs shaping: its UTF-8 starts below 0xCC.
        for (size_t pos = 0; pos < text.size();) {
            if (static_cast<unsigned char>(text[pos]) < 0xCC) {
                ++pos;
                continue;
            }
            if (NeedsShaping(DecodeUtf8Char(text, pos)))
                return true;
        }
        return false;
    }

    // The text as Qt lays it out, without the engine's marker bytes.
    QString Decoded(std::string_view text)
    {
        QString decoded;
        decoded.reserve(qsizetype(text.size()));
        ForEachChar(text, [&decoded](char32_t code, int advance) {
            if (advance < 0)
                return;
            if (code <= 0xFFFF)
                decoded.append(QChar(char16_t(code)));
            else
                decoded.append(QString::fromUcs4(&code, 1));
        });
        return decoded;
    }

    // Calls draw(character, advance) for each character of the text, UTF-8
    // or one byte each through the code table; control bytes (the engine's
    // markers) have the advance -1.
    template <typename Draw>
    void ForEachChar(std::string_view text, Draw draw)
    {
        if (!Utf8) {
            for (const char c : text) {
                const auto byte = static_cast<unsigned char>(c);
                draw(char32_t((*Codes)[byte]), byte < 32 ? -1 : Advances[byte]);
            }
            return;
        }
        for (size_t pos = 0; pos < text.size();) {
            const char32_t code = DecodeUtf8Char(text, pos);
            draw(code, code < 32 ? -1 : Advance(code));
        }
    }
};

bool TQtTextHost::TSpecLess::operator()(const TFontSpec& a, const TFontSpec& b) const
{
    return std::tie(a.Name, a.Size, a.Style, a.Charset) < std::tie(b.Name, b.Size, b.Style, b.Charset);
}

TQtTextHost::TQtTextHost() = default;
TQtTextHost::~TQtTextHost() = default;

int TQtTextHost::PointsToPixels(int points)
{
    return std::max(1, MulDiv(points, ScreenDpi, PointsPerInch));
}

QFont TQtTextHost::MakeFont(const TFontSpec& spec)
{
    QFont font(QString::fromLatin1(spec.Name.data(), qsizetype(spec.Name.size())));
    font.setPixelSize(PointsToPixels(spec.Size));
    font.setBold((spec.Style & fsBold) != 0);
    font.setItalic((spec.Style & fsItalic) != 0);
    font.setUnderline((spec.Style & fsUnderline) != 0);
    font.setStrikeOut((spec.Style & fsStrikeOut) != 0);
    font.setKerning(false);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

TQtTextHost::TFontEntry& TQtTextHost::Entry(const TFontSpec& spec)
{
    auto found = fonts_.find(spec);
    if (found != fonts_.end())
        return *found->second;
    auto entry = std::make_unique<TFontEntry>();
    entry->Font = MakeFont(spec);
    entry->ShapingFont = entry->Font;
    entry->ShapingFont.setStyleStrategy(QFont::PreferDefault);
    entry->Codes = &CodeTable(spec.Charset);
    entry->Utf8 = spec.Charset == UTF8_CHARSET;
    if (entry->Utf8)
        entry->Primary = QRawFont::fromFont(entry->Font, QFontDatabase::Latin);
    const QFontMetrics metrics(entry->Font);
    entry->Metrics.Ascent = metrics.ascent();
    entry->Metrics.Descent = metrics.descent();
    entry->Metrics.Height = metrics.ascent() + metrics.descent();
    entry->Metrics.ExternalLeading = std::max(0, metrics.leading());
    entry->Metrics.Overhang = 0;
    for (int byte = 0; byte < 256; ++byte)
        entry->Advances[size_t(byte)] = byte < 32 ? 0 : metrics.horizontalAdvance(QChar((*entry->Codes)[size_t(byte)]));
    return *fonts_.emplace(spec, std::move(entry)).first->second;
}

TFontMetrics TQtTextHost::FontMetrics(const TFontSpec& font)
{
    return Entry(font).Metrics;
}

int TQtTextHost::TextWidth(const TFontSpec& font, std::string_view text)
{
    TFontEntry& entry = Entry(font);
    if (entry.Shaped(text))
        return QFontMetrics(entry.ShapingFont).horizontalAdvance(entry.Decoded(text));
    if (!entry.Utf8) {
        int width = 0;
        for (const char c : text)
            width += entry.Advances[static_cast<unsigned char>(c)];
        return width;
    }
    int width = 0;
    entry.ForEachChar(text, [&width](char32_t, int advance) { width += std::max(advance, 0); });
    return width;
}

TFontMetrics TQtTextHost::TextMetrics(const TFontSpec& font, std::string_view text)
{
    TFontEntry& entry = Entry(font);
    TFontMetrics metrics = entry.Metrics;
    // 8-bit charsets hold no character that the text fonts lack.
    if (!entry.Utf8 || !entry.Primary.isValid())
        return metrics;
    for (size_t pos = 0; pos < text.size();) {
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;
            continue;
        }
        if (const TFontMetrics* fallback = entry.FallbackMetrics(DecodeUtf8Char(text, pos))) {
            metrics.Ascent = std::max(metrics.Ascent, fallback->Ascent);
            metrics.Descent = std::max(metrics.Descent, fallback->Descent);
            metrics.ExternalLeading = std::max(metrics.ExternalLeading, fallback->ExternalLeading);
        }
    }
    metrics.Height = metrics.Ascent + metrics.Descent;
    return metrics;
}

void TQtTextHost::DrawText(TCanvas& canvas, const TFontSpec& font, TColor color, int x, int baseline,
                           std::string_view text, TTextDirection direction, bool opaque, TColor background)
{
    QPainter& painter = TQtCanvas::PainterOf(canvas);
    TFontEntry& entry = Entry(font);
    painter.save();
    if (opaque)
        painter.fillRect(QRect(x, baseline - entry.Metrics.Ascent, TextWidth(font, text), entry.Metrics.Height),
                         ToQColor(background));
    painter.setFont(entry.Font);
    painter.setPen(ToQColor(color));
    const bool rightToLeft = direction == TTextDirection::RightToLeft;
    if (rightToLeft || entry.Shaped(text)) {
        // Whole, so that letters join and clusters form; the painter lays
        // the text out from x in the painter's direction.
        painter.setFont(entry.ShapingFont);
        painter.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        painter.drawText(QPoint(x, baseline), entry.Decoded(text));
        painter.restore();
        return;
    }
    int charX = x;
    entry.ForEachChar(text, [&](char32_t code, int advance) {
        if (advance < 0)
            return; // a control byte: a marker, not text
        painter.drawText(QPoint(charX, baseline), QString::fromUcs4(&code, 1));
        charX += advance;
    });
    painter.restore();
}

QString DecodeCharset(std::string_view text, int charset)
{
    if (charset == UTF8_CHARSET) {
        QString decoded;
        for (size_t pos = 0; pos < text.size();) {
            const char32_t code = DecodeUtf8Char(text, pos);
            decoded.append(QString::fromUcs4(&code, 1));
        }
        return decoded;
    }
    const TCodeTable& codes = CodeTable(charset);
    QString decoded;
    decoded.reserve(qsizetype(text.size()));
    for (const char c : text)
        decoded.append(QChar(codes[static_cast<unsigned char>(c)]));
    return decoded;
}

} // namespace morvel::htmlview
