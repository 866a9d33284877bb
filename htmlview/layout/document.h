// The document: the page's sections with its fonts, colours, scroll offset,
// selection, links, forms, maps, missing images and animation timer. The
// parser builds it; the viewer lays it out, draws it and asks it where
// things are.
#pragma once

#include "htmlview/layout/cell.h"
#include "htmlview/layout/fonts.h"
#include "htmlview/images/image_map.h"
#include "htmlview/layout/viewer_host.h"
#include "imaging/picture_limits.h"

#include <QImage>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QTimer;

namespace morvel::htmlview {

class TImageObj;
class TViewerGif;
class ThtmlForm;

// An image the host said is not yet available, and who waits for it.
struct TMissingImage {
    std::string Name; // upper case
    TImageObj* Image; // null: the document's background
};

// What one page's pictures may hold together: under a gigabyte with their
// masks.
inline constexpr int64_t kPagePicturePixels = MaxPagePicturePixels;

// What GetTheBitmap found.
struct TLoadedImage {
    std::shared_ptr<QImage> Bitmap; // one of Bitmap and Gif, or neither
    std::shared_ptr<TViewerGif> Gif;
    std::shared_ptr<QImage> Mask;
    int Transparent = 0;
    bool Delayed = false; // the host will supply it later
    bool FromCache = false;
    std::string CacheKey; // the key of the cache entry it holds a use of
};

constexpr int MaxFontNameLength = 33;

class TSectionList : public TCell {
public:
    explicit TSectionList(TViewerHost& host);
    ~TSectionList();

    TViewerHost& Host() const { return host_; }

    std::string FontName = "Times New Roman";
    std::string PreFontName = "Courier New";
    int FontSize = 12;
    int Charset = DEFAULT_CHARSET;
    // The pixels all the pictures a page decodes may hold together; past it
    // a picture shows as missing.
    int64_t PicturePixelBudget = kPagePicturePixels;
    TColor FontColor = clBtnText;
    TColor HotSpotColor = 0xFF0000 | PaletteRelative;
    TColor LinkVisitedColor = 0x800080 | PaletteRelative;
    TColor OverLinkColor = 0xFF0000 | PaletteRelative;
    bool OverLinksActive = false;
    // Style bits the parser gives link text (underline unless the viewer
    // turns link underlining off).
    int LinkStyle = fsUnderline;
    // The viewer draws a caret at SelB.
    bool ShowDummyCaret = false;
    // Indent of one list level for new sections; the parser sets 15 while
    // it makes a list item outside any list.
    int ListIndent = ListIndentStep;
    // The folder of the page; qualifies the image cache keys.
    std::string PageFolder;

    std::string BackgroundBitmapName;
    bool ShowImages = true;
    int YOff = 0;
    bool ControlsMoved = false;
    int SelB = 0;
    int SelE = 0;
    int DrawBottom = 0;

    // Built by the parser.
    std::vector<std::shared_ptr<ThtmlForm>> HtmlFormList; // one owner per form
    TFreeList<TMapItem> MapList;
    std::vector<TFormControlObj*> FormControlList; // every control; the forms own them
    std::vector<TFontObj*> LinkList;               // runs that carry a URL
    std::vector<TViewerGif*> AGifList;             // animated images on the page
    std::vector<TMissingImage> MissingImages;
    TFontObj* HotLink = nullptr;
    TImageObj* HotImage = nullptr;
    // CopySelectionText of the sections appends here.
    std::string ClipBuffer;

    TColor Background() const { return background_; }
    // Sets the background colour and tells the host.
    void SetBackground(TColor color);
    void SetFonts(const std::string& name, const std::string& preName, bool overLinksActive, TColor background,
                  TColor overLinkColor, TColor visitedColor, TColor linkColor, TColor textColor, int size);
    void SetBackgroundBitmap(const std::string& name);
    // Loaded on first use (ShowImages on); null when there is none.
    const QImage* GetBackgroundBitmap();
    const QImage* BackgroundMask() const { return backgroundMask_.get(); }
    // Empties the document for a new page.
    void ResetDocument();

    // Full layout for the width; returns the height and the widest line.
    // Errors that dropped sections go to the host afterwards.
    int LayOut(int width, int& maxWidth);
    // Draws the band aRect (panel pixels) of the page with its left at x.
    int Draw(TCanvas& canvas, const QRect& aRect, int clipWidth, int x);
    // Hit test that also tracks the link and image under the mouse.
    bool LinkAtPoint(int x, int y, TFormControlObj*& formControl, TUrlTarget& urlTarget);
    // The selected text, sections [SelB, SelE) copying their part.
    std::string CopySelectedText();
    void SetYOffset(int y);
    void ClearHot();
    // Sum of SectionHeight before section n (clamped to the last); 0 for n < 1.
    int GetSectionTop(int n) const;
    TLoadedImage GetTheBitmap(const std::string& name, int transparent);
    // Advances the animated images drawn since the last tick.
    void AnimationTick();
    void PlaceControls();

    // The parser's error while laying out one section, kept for LayOut.
    void AddLayoutError(const std::string& message) { layoutErrors_.push_back(message); }
    // Counts cell nesting; throws EProcessError beyond MaxCellNesting.
    void EnterCell();
    void LeaveCell() { --cellDepth_; }

private:
    void StartTimer();

    TViewerHost& host_;
    TColor background_ = clBtnFace;
    std::shared_ptr<QImage> backgroundBitmap_;
    std::shared_ptr<QImage> backgroundMask_;
    bool backgroundTried_ = false;
    std::string backgroundKey_;
    std::unique_ptr<QTimer> timer_;
    std::vector<std::string> layoutErrors_;
    int cellDepth_ = 0;
    int64_t picturePixels_ = 0; // of the pictures this page decoded
};

// RAII for TSectionList::EnterCell/LeaveCell.
class TCellNesting {
public:
    explicit TCellNesting(TSectionList* document);
    ~TCellNesting();
    TCellNesting(const TCellNesting&) = delete;
    TCellNesting& operator=(const TCellNesting&) = delete;

private:
    TSectionList* document_;
};

} // namespace morvel::htmlview
