// A viewer host with fixed font metrics for layout tests: every character
// is Size / 2 pixels wide, the ascent is Size and the descent Size / 4.
// UTF-8 text with ideographs (lead bytes E3 to E9) is drawn by a taller
// fallback font: ascent Size * 5 / 4, descent Size / 2.
// It records what is drawn and answers image requests from a table.
#pragma once

#include "htmlview/layout/document.h"
#include "tests/htmlview/image_answers.h"
#include "htmlview/layout/section.h"
#include "htmlview/layout/viewer_host.h"

#include <QByteArray>
#include <QRgb>
#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace morvel::htmlview::testing {

struct TDrawnText {
    std::string Text;
    int X = 0;
    int Baseline = 0;
    int Size = 0;
    TColor Color = 0;
    bool Opaque = false;
    bool RightToLeft = false;
};

class TFixedMetricsHost : public TViewerHost, public TViewerEvents {
public:
    static int CharWidth(int size) { return size / 2; }
    static int Ascent(int size) { return size; }
    static int Descent(int size) { return size / 4; }
    static int LineHeight(int size) { return Ascent(size) + Descent(size); }

    TFontMetrics FontMetrics(const TFontSpec& font) override
    {
        TFontMetrics metrics;
        metrics.Ascent = Ascent(font.Size);
        metrics.Descent = Descent(font.Size);
        metrics.Height = metrics.Ascent + metrics.Descent;
        return metrics;
    }
    static int FallbackAscent(int size) { return size * 5 / 4; }
    static int FallbackDescent(int size) { return size / 2; }
    TFontMetrics TextMetrics(const TFontSpec& font, std::string_view text) override
    {
        TFontMetrics metrics = FontMetrics(font);
        const bool ideographs = std::any_of(text.begin(), text.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0xE3 && static_cast<unsigned char>(c) <= 0xE9;
        });
        if (font.Charset == UTF8_CHARSET && ideographs) {
            metrics.Ascent = FallbackAscent(font.Size);
            metrics.Descent = FallbackDescent(font.Size);
            metrics.Height = metrics.Ascent + metrics.Descent;
        }
        return metrics;
    }
    int TextWidth(const TFontSpec& font, std::string_view text) override
    {
        ++Measurements;
        return int(text.size()) * CharWidth(font.Size);
    }
    void DrawText(TCanvas&, const TFontSpec& font, TColor color, int x, int baseline, std::string_view text,
                  TTextDirection direction, bool opaque, TColor) override
    {
        Drawn.push_back(
            {std::string(text), x, baseline, font.Size, color, opaque, direction == TTextDirection::RightToLeft});
    }

    TViewerEvents& Events() override { return *this; }
    bool Handles(TViewerEvent event) const override { return event == veImageRequest && RequestHandler; }
    TImageAnswer OnImageRequest(const std::string& src) override
    {
        Requests.push_back(src);
        const auto found = Images.find(src);
        return AnswerOf(found == Images.end() ? nullptr : found->second);
    }
    void LayoutErrors(const std::vector<std::string>& messages) override
    {
        Errors.insert(Errors.end(), messages.begin(), messages.end());
    }

    bool RequestHandler = true;
    std::map<std::string, TMemoryStream*> Images;
    std::vector<std::string> Requests;
    std::vector<std::string> Errors;
    std::vector<TDrawnText> Drawn;
    int Measurements = 0;
};

// A document on a fixed-metrics host with default font size 12.
struct TTestDocument {
    TFixedMetricsHost Host;
    TSectionList Document{Host};

    TTestDocument(int fontSize = 12)
    {
        Document.SetFonts("Serif", "Mono", false, clWhite, 0xFF0000, 0x800080, 0xFF0000, clBlack, fontSize);
    }
    // A font of step twelfths of the default size.
    TMyFont Font(int step = 12) const
    {
        TMyFont font;
        font.Name = "Serif";
        font.SetSizeStep(step, Document.FontSize);
        return font;
    }
    // A text section of the document's font, not yet added.
    std::unique_ptr<TSection> Section(int justify = jLeft, int listLevel = 0)
    {
        return std::make_unique<TSection>(&Document, justify, TUrlTarget(), Font(), listLevel);
    }
    int LayOut(int width)
    {
        int maxWidth = 0;
        return Document.LayOut(width, maxWidth);
    }
};

// A token of the text with source positions counting up from first.
TokenObj MakeToken(const std::string& text, int first = 0);

} // namespace morvel::htmlview::testing

namespace morvel::htmlview::testing {

// An attribute list from (symbol, text) pairs; the number is the text's
// leading integer, as the parser reads it.
TAttributeList MakeAttributes(std::initializer_list<std::pair<TAttrSymbol, std::string>> attributes);

// A BMP file of a plain picture.
QByteArray MakeBmp(int width, int height, QRgb color = 0xFF336699);

} // namespace morvel::htmlview::testing
