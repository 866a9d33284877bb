/*
 * Builds a section's image from its tag attributes, then sizes and draws it at each layout.
 * DrawLogic requests the picture from the document on first use and fixes ObjWidth/ObjHeight from
 * the given and natural sizes, or from a waiting or broken placeholder with room for the ALT text.
 * Draw then paints a GIF frame, a masked or plain bitmap, or the placeholder. The document holds
 * pointers to each image in its animated-GIF list, its missing-image list and its hot image, which
 * the destructor removes. The list class finds images by binary search over ascending CharPos.
 */
#include "htmlview/layout/image_obj.h"

#include "htmlview/layout/document.h"
#include "htmlview/layout/draw_helpers.h"
#include "htmlview/layout/fonts.h"
#include "htmlview/images/image_cache.h"
#include "crypto/blank_text.h"
#include "htmlview/layout/mul_div.h"
#include "htmlview/images/viewer_resources.h"
#include "crypto/ascii_case.h"

#include <algorithm>
#include <cstdlib>

namespace morvel::htmlview {

namespace {

// Boxes of placeholders with ALT text are at least this big, the text
// starting this far right.
constexpr int PlaceholderBox = 24;
const TFontSpec AltTextFont{"Arial", 8, 0, DEFAULT_CHARSET};

// ALT text is the page's bytes: a UTF-8 page's is UTF-8, an 8-bit page's in
// the code page of the text around it.
TFontSpec AltFont(const TImageObj& image)
{
    TFontSpec font = AltTextFont;
    // A UTF-8 document's ALT text is drawn as UTF-8 whatever AltCharset holds; otherwise the code
    // page of the surrounding text is used.
    font.Charset = image.Document->Charset == UTF8_CHARSET ? UTF8_CHARSET : image.AltCharset;
    return font;
}

int LimitedSpace(int value)
{
    // Clamps the magnitude to 40, so HSPACE=-60 gives 40; widening to 64 bits keeps llabs of the
    // lowest int from overflowing.
    return int(std::min<int64_t>(40, std::llabs(int64_t(value))));
}

} // namespace

TImageObj::TImageObj(TSectionList* document, int charPos, const TAttributeList& attributes) : Document(document)
{
    CharPos = charPos;
    bool hasHSpace = false;
    for (const auto& attribute : attributes) {
        const std::string& text = attribute->AttrText;
        const int number = attribute->AttrNumber;
        switch (attribute->AttrSymbol) {
        case SrcSy:
            Source = text;
            break;
        case AltSy:
            Alt = text;
            break;
        case AlignSy: {
            // The comparison ignores case, and any other value, an empty one included, gives
            // bottom alignment.
            const std::string align = AsciiUpper(text);
            if (align == "TOP")
                ObjAlign = aTop;
            else if (align == "MIDDLE" || align == "ABSMIDDLE")
                ObjAlign = aMiddle;
            else if (align == "LEFT")
                ObjAlign = aLeft;
            else if (align == "RIGHT")
                ObjAlign = aRight;
            else
                ObjAlign = aBottom;
            break;
        }
        case BorderSy:
            // Only an explicit zero turns the link border off; any other number keeps it.
            NoBorder = number == 0;
            break;
        case WidthSy:
            // A percentage outside 1..100 leaves SpecWidth and PercentWidth as they were.
            if (text.find('%') != std::string::npos) {
                if (number >= 1 && number <= 100) {
                    SpecWidth = number;
                    PercentWidth = true;
                }
            } else {
                SpecWidth = number;
                PercentWidth = false;
            }
            break;
        case HeightSy:
            // Heights below 1 become 1, so HEIGHT=0 still counts as given rather than as -1.
            SpecHeight = std::max(1, number);
            break;
        case HSpaceSy:
            HSpace = LimitedSpace(number);
            hasHSpace = true;
            break;
        case VSpaceSy:
            VSpace = LimitedSpace(number);
            break;
        case TranspSy:
            // Any TRANSP attribute sets trLLCorner, whatever its value.
            Transparent = trLLCorner;
            break;
        case IsMapSy:
            IsMap = true;
            break;
        case UseMapSy: {
            UseMap = true;
            // The map name is trimmed, upper-cased and stripped of a leading '#', so " #Nav "
            // becomes NAV; a lone "#" is kept as it is.
            UseMapName = AsciiUpper(std::string(TrimBlanks(text)));
            if (UseMapName.size() > 1 && UseMapName[0] == '#')
                UseMapName.erase(0, 1);
            break;
        }
        case ActiveSy:
            HoverOnly = true;
            break;
        default:
            break;
        }
    }
    // This runs after every attribute has been read, so ObjAlign is final: floats default to 5
    // pixels of side space, inline images to none.
    if (!hasHSpace)
        HSpace = IsFloat() ? 5 : 0;
}

TImageObj::~TImageObj()
{
    // The cache use is given back first; then every pointer the document holds to this image or
    // its GIF is removed, because the document can outlive the image.
    ReleaseCacheEntry();
    if (Document != nullptr) {
        // A section dropped during layout must leave no pointer behind.
        if (gif_)
            std::erase(Document->AGifList, gif_.get());
        std::erase_if(Document->MissingImages, [this](const TMissingImage& item) { return item.Image == this; });
        if (Document->HotImage == this)
            Document->HotImage = nullptr;
    }
}

void TImageObj::ReleaseCacheEntry()
{
    if (!cacheKey_.empty())
        ImageCache().ReleaseEntry(cacheKey_);
    cacheKey_.clear();
}

void TImageObj::AdoptGif(std::unique_ptr<TViewerGif> gif)
{
    gif_ = std::move(gif);
    // A still GIF never joins the animation list, and an ACTIVE one stays still until SetHover
    // starts it.
    if (!gif_->Animated())
        return;
    if (HoverOnly)
        gif_->SetAnimate(false);
    else
        Document->AGifList.push_back(gif_.get());
}

void TImageObj::RequestImage()
{
    requested_ = true;
    TViewerHost& host = Document->Host();
    // Source is rewritten in place, by the host's event handler when one handles image requests,
    // else by link expansion; its upper-cased form is the name compared with the missing images.
    Source = host.Events().Handles(veImageRequest) ? host.Events().OnExpandImageName(Source)
                                                   : host.ExpandLinkFileName(Source);
    const std::string name = AsciiUpper(Source);
    // An image already waiting under the same name is not fetched again; this one is queued as
    // delayed too.
    const bool missing = std::any_of(Document->MissingImages.begin(), Document->MissingImages.end(),
                                     [&name](const TMissingImage& item) { return item.Name == name; });
    TLoadedImage image;
    if (missing)
        image.Delayed = true;
    else
        image = Document->GetTheBitmap(Source, Transparent);
    // The cache key is kept whatever the result, so the destructor can release it; an empty key
    // releases nothing.
    cacheKey_ = image.CacheKey;
    if (image.Gif) {
        // The document's GIF is copied, so each image animates its own frames.
        AdoptGif(std::make_unique<TViewerGif>(*image.Gif));
    } else if (image.Bitmap) {
        bitmap_ = image.Bitmap;
        mask_ = image.Mask;
        Transparent = image.Transparent;
    } else if (image.Delayed) {
        placeholder_ = phWaiting;
        Document->MissingImages.push_back({name, this});
    } else {
        placeholder_ = phBroken;
        Transparent = trLLCorner;
    }
}

void TImageObj::DrawLogic(int availableWidth, const TFontObj* fontObj)
{
    // requested_ limits the fetch to one attempt, even a failed one, and nothing is fetched while
    // images are turned off.
    if (Document->ShowImages && !requested_ && !bitmap_ && !gif_)
        RequestImage();
    const bool showsPlaceholder = !Document->ShowImages || placeholder_ != phNone || (!bitmap_ && !gif_);
    // Once ImageKnown is set, later layouts only recompute the border; a percentage width never
    // sets it, so that size follows availableWidth at each layout.
    if (!ImageKnown) {
        if (showsPlaceholder) {
            const QImage& picture = placeholder_ == phBroken ? BrokenImage() : WaitingImage();
            // A placeholder with both WIDTH and HEIGHT takes exactly that size and skips the
            // ALT-text enlargement below.
            if (SpecHeight >= 0 && SpecWidth >= 0) {
                ObjHeight = SpecHeight;
                ObjWidth = SpecWidth;
                ImageKnown = true;
            } else {
                ObjHeight = picture.height();
                ObjWidth = picture.width();
            }
        } else {
            const int naturalWidth = gif_ ? gif_->Width() : bitmap_->width();
            const int naturalHeight = gif_ ? gif_->Height() : bitmap_->height();
            if (PercentWidth) {
                ObjWidth = MulDiv(availableWidth, SpecWidth, 100);
                ObjHeight = SpecHeight >= 0 ? SpecHeight : naturalHeight;
            } else {
                if (SpecHeight >= 0 && SpecWidth >= 0) {
                    ObjHeight = SpecHeight;
                    ObjWidth = SpecWidth;
                } else if (SpecHeight >= 0) {
                    ObjHeight = SpecHeight;
                    // With one dimension given, the other keeps the natural aspect ratio; e.g. a
                    // 200x100 image with HEIGHT=50 gets width MulDiv(50, 200, 100) = 100. A zero
                    // natural size uses the natural dimension instead of dividing.
                    ObjWidth = naturalHeight > 0 ? MulDiv(SpecHeight, naturalWidth, naturalHeight) : naturalWidth;
                } else if (SpecWidth >= 0) {
                    ObjWidth = SpecWidth;
                    ObjHeight = naturalWidth > 0 ? MulDiv(SpecWidth, naturalHeight, naturalWidth) : naturalHeight;
                } else {
                    ObjWidth = naturalWidth;
                    ObjHeight = naturalHeight;
                }
                ImageKnown = true;
            }
        }
        // A placeholder without a fixed size grows to fit its ALT text, plus 2 pixels, to the
        // right of the 24-pixel icon box, and is at least 24x24; e.g. text 60 pixels wide gives a
        // width of at least 86.
        if (showsPlaceholder && !ImageKnown) {
            TViewerHost& host = Document->Host();
            const int textWidth = host.TextWidth(AltFont(*this), Alt);
            const int textHeight = host.FontMetrics(AltFont(*this)).Height;
            ObjWidth = std::max(ObjWidth, textWidth + 2 + PlaceholderBox);
            ObjHeight = std::max({ObjHeight, PlaceholderBox, textHeight});
        }
    }
    // The border is drawn only inside a link and not with BORDER=0; it adds 1 pixel on each side,
    // so ImageWidth and ImageHeight are 2 larger.
    HasBorder = fontObj != nullptr && !fontObj->UrlTarget.LinkUrl().empty() && !NoBorder;
    ImageWidth = ObjWidth + (HasBorder ? 2 : 0);
    ImageHeight = ObjHeight + (HasBorder ? 2 : 0);
}

void TImageObj::Draw(TCanvas& canvas, int x, int topY, const TFontObj* fontObj)
{
    // DrawX becomes a panel X but DrawY stays a document Y; only panelY subtracts the scroll
    // offset YOff.
    const int offset = HasBorder ? 1 : 0;
    DrawX = x + offset;
    DrawY = topY + offset;
    const int panelY = DrawY - Document->YOff;
    const bool showsPlaceholder = !Document->ShowImages || placeholder_ != phNone || (!bitmap_ && !gif_);
    const TColor linkColor = fontObj != nullptr ? fontObj->TheFont().Color : Document->FontColor;
    TColor textColor = fontObj != nullptr ? fontObj->TheFont().Color : Document->FontColor;

    if (!showsPlaceholder) {
        if (gif_) {
            gif_->DrawFrame(canvas, DrawX, panelY, ObjWidth, ObjHeight);
            gif_->ShowIt = true;
        } else if (Transparent != trNone && mask_) {
            DrawMaskedImage(canvas, *bitmap_, *mask_, DrawX, panelY, ObjWidth, ObjHeight);
        } else {
            canvas.DrawImage(QRect(DrawX, panelY, ObjWidth, ObjHeight), *bitmap_, bitmap_->rect());
        }
    } else {
        const bool broken = Document->ShowImages && placeholder_ == phBroken;
        const QImage& picture = broken ? BrokenImage() : WaitingImage();
        // The icon is drawn 4 pixels in from the corner only when the box has room for it, and the
        // broken icon is drawn through its mask.
        if (ObjWidth >= PlaceholderBox && ObjHeight >= PlaceholderBox) {
            if (broken)
                DrawMaskedImage(canvas, picture, BrokenImageMask(), DrawX + 4, panelY + 4, picture.width(),
                                picture.height());
            else
                canvas.DrawImage(QRect(QPoint(DrawX + 4, panelY + 4), picture.size()), picture, picture.rect());
        }
        if (!Alt.empty()) {
            if (HasBorder)
                textColor = linkColor;
            TViewerHost& host = Document->Host();
            const TFontMetrics metrics = host.FontMetrics(AltFont(*this));
            // The ALT text is clipped to the image box, and Save/Restore keep that clip from
            // reaching later drawing.
            canvas.Save();
            canvas.IntersectClip(QRect(DrawX, panelY, ObjWidth, ObjHeight));
            host.DrawText(canvas, AltFont(*this), textColor, DrawX + PlaceholderBox, panelY + 2 + metrics.Ascent, Alt,
                          TTextDirection::LeftToRight, false, 0);
            canvas.Restore();
        }
        // Outside a link the placeholder gets a 3D frame; inside one the link border below takes
        // its place.
        if (!HasBorder)
            Border3D(canvas, DrawX, panelY, DrawX + ObjWidth, panelY + ObjHeight, false, Document->Background());
    }
    if (HasBorder) {
        canvas.FrameRect(QRect(x, topY - Document->YOff, ObjWidth + 1, ObjHeight + 1), linkColor);
    }
}

void TImageObj::SetHover(bool hover)
{
    // Only an ACTIVE image with a GIF reacts, and a repeated state does nothing, so the GIF is
    // never added to AGifList twice.
    if (!HoverOnly || !gif_ || hover == hover_)
        return;
    hover_ = hover;
    if (hover) {
        // A two-frame GIF just switches to frame 2 instead of animating; leaving stops the
        // animation, returns to frame 1 and leaves the animation list.
        if (gif_->NumFrames() == 2) {
            gif_->SetCurrentFrame(2);
        } else {
            gif_->SetAnimate(true);
            Document->AGifList.push_back(gif_.get());
        }
    } else {
        gif_->SetAnimate(false);
        gif_->SetCurrentFrame(1);
        std::erase(Document->AGifList, gif_.get());
    }
}

TImageObj* TImageObjList::FindImage(int pos) const
{
    const int index = FirstAtOrAfter(pos);
    // The search gives the first image at or after pos, which is the match only when its CharPos
    // equals pos.
    return index < Count() && Items(index)->CharPos == pos ? Items(index) : nullptr;
}

int TImageObjList::FirstAtOrAfter(int pos) const
{
    // Images are in ascending CharPos.
    int low = 0;
    int high = Count();
    while (low < high) {
        // Lower-bound search: low ends at the first index whose CharPos is not below pos, or at
        // Count() when all are below; e.g. positions 2, 7, 7, 12 with pos 7 give index 1.
        const int middle = low + (high - low) / 2;
        if (Items(middle)->CharPos < pos)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

int TImageObjList::GetHeightAt(int pos, int& align) const
{
    const TImageObj* image = FindImage(pos);
    if (image == nullptr)
        return -1;
    align = image->ObjAlign;
    return image->ImageHeight;
}

int TImageObjList::GetWidthAt(int pos, int& align, int& hSpace) const
{
    const TImageObj* image = FindImage(pos);
    if (image == nullptr)
        return -1;
    align = image->ObjAlign;
    hSpace = image->HSpace;
    return image->ImageWidth;
}

int TImageObjList::GetImageCountAt(int pos) const
{
    const int index = FirstAtOrAfter(pos);
    // E.g. images at 4 and 20 with pos 10 give 10; 9999 tells the caller that no image follows.
    return index < Count() ? Items(index)->CharPos - pos : 9999;
}

} // namespace morvel::htmlview
