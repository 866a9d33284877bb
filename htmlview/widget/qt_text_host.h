// Text measuring and drawing with Qt for the viewer host: fonts at a fixed
// 96 dots per inch, bytes decoded by the font's charset. Text of scripts
// whose letters join or form clusters, and text drawn right to left, is
// shaped whole; other text is measured a character at a time (no kerning),
// which is what shaping would give it, so that its pieces add up.
#pragma once

#include "htmlview/layout/viewer_host.h"

#include <QFont>
#include <array>
#include <map>
#include <memory>
#include <string>

namespace morvel::htmlview {

class TQtTextHost : public TViewerHost {
public:
    TQtTextHost();
    ~TQtTextHost() override;

    TFontMetrics FontMetrics(const TFontSpec& font) override;
    int TextWidth(const TFontSpec& font, std::string_view text) override;
    TFontMetrics TextMetrics(const TFontSpec& font, std::string_view text) override;
    void DrawText(TCanvas& canvas, const TFontSpec& font, TColor color, int x, int baseline, std::string_view text,
                  TTextDirection direction, bool opaque, TColor background) override;

    // The Qt font of a font description (pixel size from points at 96 DPI).
    static QFont MakeFont(const TFontSpec& font);
    // Pixels of a size in points at 96 dots per inch.
    static int PointsToPixels(int points);

private:
    struct TFontEntry;
    TFontEntry& Entry(const TFontSpec& font);

    struct TSpecLess {
        bool operator()(const TFontSpec& a, const TFontSpec& b) const;
    };
    std::map<TFontSpec, std::unique_ptr<TFontEntry>, TSpecLess> fonts_;
};

// The text of bytes in a charset; bytes the charset leaves undefined stay
// their Latin-1 character.
QString DecodeCharset(std::string_view text, int charset);

} // namespace morvel::htmlview
