// Fonts of the document: the parser's font, the font runs of a text section
// with their link, and the list of runs.
#pragma once

#include "htmlview/base/free_list.h"
#include "htmlview/base/url_target.h"
#include "htmlview/base/viewer_color.h"
#include "htmlview/layout/viewer_host.h"

#include <optional>
#include <string>

namespace morvel::htmlview {

class TSection;
class TSectionList;

// Sub- and superscript state of a run.
enum TScriptState : int { ssNormal = 0, ssSubscript = 1, ssSuperscript = 2 };

// Sizes are kept as steps, so that fonts follow the default size: the
// parser sets a size of p points (as for the default of 12) with
// SetSizeStep(p, document FontSize).
class TMyFont {
public:
    std::string Name;
    int Size = 12; // points
    TColor Color = clBlack;
    int Style = 0; // TFontStyleBit set
    int Charset = DEFAULT_CHARSET;
    // Use the document's pre-formatted font name.
    bool Pre = false;

    int SizeStep() const { return sizeStep_; }
    // Stores the step (twelfths of the default size) and sets the size to
    // MulDiv(defaultSize, step, 12).
    void SetSizeStep(int step, int defaultSize);

    TFontSpec Spec() const { return TFontSpec{Name, Size, Style, Charset}; }

    friend bool operator==(const TMyFont&, const TMyFont&) = default;

private:
    int sizeStep_ = 12;
};

class TFontObj {
public:
    TFontObj(TSection* section, const TMyFont& font, int charPos);

    TSection* Section;
    int CharPos;          // first character of the run
    TUrlTarget UrlTarget; // empty URL for text that is no link
    int SScript = ssNormal;

    const TMyFont& TheFont() const { return font_; }
    // Replaces the font; the metrics follow.
    void SetFont(const TMyFont& font);
    void SetFontColor(TColor color);
    void SetFontSizeStep(int step);

    bool Visited() const { return visited_; }
    bool Hot() const { return hot_; }
    // Recolour the run: over-link colour when hot, else visited colour when
    // visited, else the link colour.
    void SetVisited(bool visited);
    void SetHot(bool hot);

    // Re-applies the document's font name, charset, size and colour.
    void RefreshFont(const TSectionList& document);

    // Measured through the document's host on first use after a change.
    const TFontMetrics& Metrics() const;
    int LineHeight() const { return Metrics().Height + Metrics().ExternalLeading; }
    int tmHeight() const { return Metrics().Height; }
    int tmDescent() const { return Metrics().Descent; }
    int tmOverhang() const { return Metrics().Overhang; }

private:
    void LinkColor();

    TMyFont font_;
    bool visited_ = false;
    bool hot_ = false;
    mutable std::optional<TFontMetrics> metrics_;
};

// The runs of one section in ascending CharPos; the first starts at 0.
class TFontList : public TFreeList<TFontObj> {
public:
    // The last run whose CharPos is at most pos (the first run for pos < 0);
    // null when the list is empty.
    TFontObj* GetFontAt(int pos) const;
    // Characters left in the run at pos: the next run's CharPos - pos, or
    // len - pos for the last run.
    int GetFontCountAt(int pos, int len) const;
    // The run at pos and the characters left in it.
    TFontObj* GetFontObjAt(int pos, int len, int& count) const;
};

// The document's font applied to a font: name by the Pre flag, charset,
// size from the step, colour (links: link colour).
void ApplyDocumentFont(TMyFont& font, const TSectionList& document, bool isLink);

} // namespace morvel::htmlview
