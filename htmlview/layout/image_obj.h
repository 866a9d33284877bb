// Images of a text section: attributes, sizing at each layout, loading
// through the document, floats, hover and drawing.
#pragma once

#include "htmlview/base/attributes.h"
#include "htmlview/base/font_spec.h"
#include "htmlview/base/free_list.h"
#include "htmlview/images/viewer_gif.h"

#include <QImage>
#include <memory>
#include <string>

namespace morvel::htmlview {

class TFontObj;
class TFormControlObj;
class TSectionList;

enum TObjAlign : int { aTop = 0, aMiddle = 1, aBottom = 2, aLeft = 3, aRight = 4 };

// Placement of an inline or floating object.
class TFloatingObj {
public:
    virtual ~TFloatingObj() = default;

    int CharPos = 0;
    int ImageHeight = 0; // as laid out; 2 more each with a border
    int ImageWidth = 0;
    int ObjAlign = aBottom;
    int Indent = 0; // X of a float relative to the indent manager's edge
    int HSpace = 0;
    int VSpace = 0;
    // Where layout placed a float: its top (VSpace excluded) from the top
    // of its section.
    int FloatYOffset = 0;

    bool IsFloat() const { return ObjAlign == aLeft || ObjAlign == aRight; }
};

class TImageObj : public TFloatingObj {
public:
    // charPos: the image's position in its section.
    TImageObj(TSectionList* document, int charPos, const TAttributeList& attributes);
    ~TImageObj() override;

    TSectionList* Document;
    std::string Source;
    std::string Alt;
    // The code page of an 8-bit page's text where the image stands: its
    // ALT text is in it.
    int AltCharset = DEFAULT_CHARSET;
    bool NoBorder = false;
    int SpecHeight = -1; // -1 when not given
    int SpecWidth = -1;
    bool PercentWidth = false;
    int ObjHeight = 0;
    int ObjWidth = 0;
    bool ImageKnown = false; // ObjWidth and ObjHeight are fixed
    int Transparent = 0;     // TTransparency
    bool IsMap = false;
    bool UseMap = false;
    std::string UseMapName;
    bool HasBorder = false;                   // drawn with a 1-pixel link border
    int DrawX = 0;                            // panel X where last drawn
    int DrawY = 0;                            // document Y where last drawn
    bool HoverOnly = false;                   // ACTIVE
    TFormControlObj* MyFormControl = nullptr; // for an image input

    // What is shown: a bitmap (real, waiting or broken) or an animated GIF.
    const QImage* Bitmap() const { return bitmap_.get(); }
    const QImage* Mask() const { return mask_.get(); }
    TViewerGif* Gif() const { return gif_.get(); }
    // The waiting or broken-image picture stands in for the image.
    bool IsPlaceholder() const { return placeholder_ != phNone; }
    bool Hover() const { return hover_; }

    // Image sizing: requests the image on first use and fixes the laid-out
    // size (ImageWidth/ImageHeight include the border). fontObj is the run
    // the image lies in (null: no link).
    void DrawLogic(int availableWidth, const TFontObj* fontObj);
    // Draws the box (border included) with its left at panel X x and its top
    // at document Y topY.
    void Draw(TCanvas& canvas, int x, int topY, const TFontObj* fontObj);
    // Entering or leaving the image with the mouse (ACTIVE GIFs only).
    void SetHover(bool hover);

private:
    enum TPlaceholder { phNone, phWaiting, phBroken };

    void RequestImage();
    void AdoptGif(std::unique_ptr<TViewerGif> gif);
    void ReleaseCacheEntry();

    std::shared_ptr<QImage> bitmap_;
    std::shared_ptr<QImage> mask_;
    std::unique_ptr<TViewerGif> gif_; // private copy
    TPlaceholder placeholder_ = phNone;
    bool requested_ = false;
    bool hover_ = false;
    std::string cacheKey_; // set while the image holds a use of a cache entry
};

// The images of a section, ordered by position.
class TImageObjList : public TFreeList<TImageObj> {
public:
    TImageObj* FindImage(int pos) const;
    // Height and alignment of the image at pos; -1 when none.
    int GetHeightAt(int pos, int& align) const;
    // Width, alignment and HSpace of the image at pos; -1 when none.
    int GetWidthAt(int pos, int& align, int& hSpace) const;
    // Distance from pos to the next image at or after it; 9999 when none.
    int GetImageCountAt(int pos) const;

private:
    int FirstAtOrAfter(int pos) const;
};

} // namespace morvel::htmlview
