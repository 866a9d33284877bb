// What the document asks of the viewer around it: fonts and text
// measuring and drawing, the panel, the client height, and the way to the
// application's events. The viewer control implements it with Qt; layout
// tests implement the measuring with fixed metrics.
#pragma once

#include "htmlview/layout/canvas.h"
#include "htmlview/layout/viewer_events.h"
#include "htmlview/layout/viewer_color.h"

#include <string>
#include <string_view>
#include <vector>

namespace morvel::htmlview {

class TFormControlObj;
class TSectionList;

// Font style bits, as the parser keeps them.
enum TFontStyleBit : int { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// Charsets the parser selects; text of any other charset is Windows-1252.
// UTF8_CHARSET is no font charset: the text is UTF-8 (see utf8_text.h).
enum TFontCharset : int {
    ANSI_CHARSET = 0,
    DEFAULT_CHARSET = 1,
    GREEK_CHARSET = 161,
    TURKISH_CHARSET = 162,
    BALTIC_CHARSET = 186,
    RUSSIAN_CHARSET = 204,
    EASTEUROPE_CHARSET = 238,
    UTF8_CHARSET = 65001,
};

// What the measurer needs to know of a font.
struct TFontSpec {
    std::string Name;
    int Size = 12; // points; 96 dots per inch, so pixels = Size * 4 / 3
    int Style = 0; // TFontStyleBit set
    int Charset = DEFAULT_CHARSET;

    friend bool operator==(const TFontSpec&, const TFontSpec&) = default;
};

struct TFontMetrics {
    int Height = 0; // ascent + descent
    int Ascent = 0;
    int Descent = 0;
    int ExternalLeading = 0;
    int Overhang = 0;
};

class TViewerHost {
public:
    virtual ~TViewerHost() = default;

    // Text is bytes in the font's charset. Widths of adjacent pieces add up:
    // TextWidth(a + b) == TextWidth(a) + TextWidth(b).
    virtual TFontMetrics FontMetrics(const TFontSpec& font) = 0;
    virtual int TextWidth(const TFontSpec& font, std::string_view text) = 0;
    // Draws the text with its baseline at y, each character at the advance
    // TextWidth gives; opaque draws the background rectangle of the text's
    // extent and the font's height in the background colour first.
    virtual void DrawText(TCanvas& canvas, const TFontSpec& font, TColor color, int x, int baseline,
                          std::string_view text, bool opaque, TColor background) = 0;

    // The application's events; none by default.
    virtual TViewerEvents& Events() { return NoViewerEvents(); }
    // Posts a form's submission to OnFormSubmit, asked only while the
    // events handle it.
    virtual void FormSubmit(const TFormSubmission& submission) { (void)submission; }
    // The viewer's ExpandLinkFileName, used when image requests are not
    // handled.
    virtual std::string ExpandLinkFileName(const std::string& link) { return link; }

    // A form control took the focus: the viewer scrolls its YValue into view.
    virtual void ControlEntered(TFormControlObj* control) { (void)control; }
    // OnBackgroundChange.
    virtual void BackgroundChanged(TSectionList* document) { (void)document; }

    // The panel the document is painted on.
    virtual void InvalidatePanel() {}
    // A place of the panel, in panel coordinates.
    virtual void InvalidatePanelRect(int x, int y, int width, int height)
    {
        (void)x, (void)y, (void)width, (void)height;
    }

    // Errors found while laying out (sections dropped for them), handed
    // over once the layout is complete, so no dialog runs inside it.
    virtual void LayoutErrors(const std::vector<std::string>& messages) { (void)messages; }

    // The viewer's client height less twice its effective margin height:
    // what a table with a percentage HEIGHT takes its share of.
    virtual int ClientHeight() const { return 0; }
};

} // namespace morvel::htmlview
