// What the document asks of the viewer around it: fonts and text
// measuring and drawing, the panel, the client height, and the way to the
// application's events. The viewer control implements it with Qt; layout
// tests implement the measuring with fixed metrics.
#pragma once

#include "htmlview/base/canvas.h"
#include "htmlview/base/font_spec.h"
#include "htmlview/layout/form_control_base.h"
#include "htmlview/layout/viewer_events.h"
#include "htmlview/base/viewer_color.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace morvel::htmlview {

class TFormControlObj;
class TSectionList;

// The direction a piece of text runs in: its bidi level's.
enum class TTextDirection : uint8_t { LeftToRight, RightToLeft };

class TViewerHost {
public:
    virtual ~TViewerHost() = default;

    // Text is bytes in the font's charset. Widths are the shaper's: letters
    // of joining scripts and clusters are measured whole, so pieces of such
    // text need not add up to the whole (pieces of Latin text do).
    virtual TFontMetrics FontMetrics(const TFontSpec& font) = 0;
    virtual int TextWidth(const TFontSpec& font, std::string_view text) = 0;
    // The metrics a line of the text needs: characters the font lacks are
    // drawn in another font, whose ascent and descent may be larger.
    virtual TFontMetrics TextMetrics(const TFontSpec& font, std::string_view text)
    {
        (void)text;
        return FontMetrics(font);
    }
    // Draws the text shaped as a whole with its left end at x and its
    // baseline at y, TextWidth wide; right to left puts its first character
    // at the right end. Opaque draws the background rectangle of the text's
    // extent and the font's height in the background colour first.
    virtual void DrawText(TCanvas& canvas, const TFontSpec& font, TColor color, int x, int baseline,
                          std::string_view text, TTextDirection direction, bool opaque, TColor background) = 0;

    // The application's events; none by default.
    virtual TViewerEvents& Events() { return NoViewerEvents(); }
    // Posts a form's submission to OnFormSubmit, asked only while the
    // events handle it.
    virtual void FormSubmit(const TFormSubmission& submission) { (void)submission; }
    // The viewer's ExpandLinkFileName, used when image requests are not
    // handled.
    virtual std::string ExpandLinkFileName(const std::string& link) { return link; }

    // The view that shows a form control on the panel; null when the host
    // shows no controls (no panel yet, or not asked on the GUI thread).
    virtual std::unique_ptr<TFormControlView> MakeControlView(TFormControlObj& control)
    {
        (void)control;
        return nullptr;
    }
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
