/*
 * The document: a TCell that is its own document and holds page-wide state, such as fonts and
 * colours, the background picture, forms and animated GIFs. It also holds the selection, the hot
 * link and image, and layout errors. LayOut sizes form controls and lays out the whole cell from Y
 * 0. It then restarts every GIF and the animation timer, hides controls not shown, and passes
 * collected errors to the host once. Draw stops the timer, marks GIFs unshown, draws and restarts
 * it. GetTheBitmap loads pictures through the shared image cache under a per-page pixel budget,
 * and ResetDocument gives all of this back.
 */
#include "htmlview/layout/document.h"

#include "htmlview/images/image_cache.h"
#include "htmlview/images/image_format.h"
#include "htmlview/images/image_loader.h"
#include "htmlview/layout/image_obj.h"
#include "htmlview/base/link_helpers.h"
#include "htmlview/layout/section.h"
#include "htmlview/images/viewer_gif.h"
#include "crypto/ascii_case.h"

#include <QTimer>
#include <algorithm>

namespace morvel::htmlview {

namespace {

constexpr int AnimationInterval = 50; // milliseconds

// After the last dot of the file's own name, lower-cased; empty without one.
std::string LowerExtension(const std::string& name)
{
    const size_t dot = name.find_last_of('.');
    // A '/' after the last dot means the dot belongs to a folder name. For example, "a/Pic.PNG"
    // gives "png" and "dir.v1/pic" gives an empty string.
    if (dot == std::string::npos || name.find('/', dot) != std::string::npos)
        return std::string();
    return AsciiLower(std::string_view(name).substr(dot + 1));
}

bool HasGifExtension(const std::string& name)
{
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || name.find('/', dot) != std::string::npos)
        return false;
    // The dot is part of the compared text, and the comparison ignores case.
    return SameText(std::string_view(name).substr(dot), ".gif");
}

} // namespace

// The base cell only stores the pointer to this object, which is still under construction.
TSectionList::TSectionList(TViewerHost& host) : TCell(this), host_(host)
{}

TSectionList::~TSectionList()
{
    // Releases the cache use held by the background picture, as well as the lists.
    ResetDocument();
}

void TSectionList::SetBackground(TColor color)
{
    background_ = color;
    host_.BackgroundChanged(this);
}

void TSectionList::SetFonts(const std::string& name, const std::string& preName, bool overLinksActive,
                            TColor background, TColor overLinkColor, TColor visitedColor, TColor linkColor,
                            TColor textColor, int size)
{
    // Font names are cut to MaxFontNameLength characters.
    FontName = name.substr(0, MaxFontNameLength);
    PreFontName = preName.substr(0, MaxFontNameLength);
    OverLinksActive = overLinksActive;
    OverLinkColor = overLinkColor;
    LinkVisitedColor = visitedColor;
    HotSpotColor = linkColor;
    FontColor = textColor;
    FontSize = size;
    // The host hears of the background change before every section refreshes its fonts.
    SetBackground(background);
    RefreshFonts();
}

void TSectionList::SetBackgroundBitmap(const std::string& name)
{
    // Gives back the old picture's cache use. The new one is not loaded until GetBackgroundBitmap
    // is called.
    if (!backgroundKey_.empty())
        ImageCache().ReleaseEntry(backgroundKey_);
    backgroundKey_.clear();
    BackgroundBitmapName = name;
    backgroundBitmap_.reset();
    backgroundMask_.reset();
    backgroundTried_ = false;
}

const QImage* TSectionList::GetBackgroundBitmap()
{
    // backgroundTried_ limits loading to one attempt per name, so a failed or delayed picture is
    // not retried on each paint until the name is set again or the document is reset.
    if (ShowImages && !BackgroundBitmapName.empty() && !backgroundTried_ && !backgroundBitmap_) {
        backgroundTried_ = true;
        // A host that handles image requests expands the name itself. Otherwise the host's
        // link-file expansion is used.
        const std::string name = host_.Events().Handles(veImageRequest)
                                     ? host_.Events().OnExpandImageName(BackgroundBitmapName)
                                     : host_.ExpandLinkFileName(BackgroundBitmapName);
        // trNone asks for no lower-left-corner transparency.
        TLoadedImage image = GetTheBitmap(name, trNone);
        if (image.Bitmap) {
            backgroundBitmap_ = image.Bitmap;
            backgroundMask_ = image.Mask;
            backgroundKey_ = image.CacheKey;
        } else {
            // An animated picture is no background: give its use back.
            if (!image.CacheKey.empty())
                ImageCache().ReleaseEntry(image.CacheKey);
            // A delayed picture is listed under its upper-cased name with no image object.
            if (image.Delayed)
                MissingImages.push_back({AsciiUpper(name), nullptr});
        }
    }
    return backgroundBitmap_.get();
}

void TSectionList::ResetDocument()
{
    backgroundBitmap_.reset();
    backgroundMask_.reset();
    if (!backgroundKey_.empty())
        ImageCache().ReleaseEntry(backgroundKey_);
    backgroundKey_.clear();
    BackgroundBitmapName.clear();
    backgroundTried_ = false;
    HtmlFormList.clear();
    FormControlList.clear();
    AGifList.clear();
    // The timer is destroyed here. StartTimer makes a new one on the next layout.
    timer_.reset();
    SelB = 0;
    SelE = 0;
    MapList.Clear();
    MissingImages.clear();
    LinkList.clear();
    HotLink = nullptr;
    HotImage = nullptr;
    ClipBuffer.clear();
    layoutErrors_.clear();
    picturePixels_ = 0;
    Clear();
}

int TSectionList::LayOut(int width, int& maxWidth)
{
    // Stops ticks while sections and GIFs are being placed.
    if (timer_)
        timer_->stop();
    for (TFormControlObj* control : FormControlList)
        control->SizeControl();
    layoutErrors_.clear();
    int curs = 0;
    const int height = DoLayout(0, 0, 0, curs, maxWidth, width);
    // Every GIF is set back to frame 1 and its animation switched off and on again.
    for (TViewerGif* gif : AGifList) {
        gif->SetCurrentFrame(1);
        gif->SetAnimate(false);
        gif->SetAnimate(true);
    }
    StartTimer();
    PlaceControls();
    if (!layoutErrors_.empty()) {
        // The member is cleared after the move because a moved-from vector's contents are
        // unspecified. The host then gets the list exactly once.
        const std::vector<std::string> errors = std::move(layoutErrors_);
        layoutErrors_.clear();
        host_.LayoutErrors(errors);
    }
    return height;
}

void TSectionList::StartTimer()
{
    if (!timer_) {
        timer_ = std::make_unique<QTimer>();
        timer_->setInterval(AnimationInterval);
        // The lambda captures this. The timer belongs to the document and is destroyed with it.
        QObject::connect(timer_.get(), &QTimer::timeout, [this] { AnimationTick(); });
    }
    // The timer runs only while there are GIFs to animate.
    if (AGifList.empty())
        timer_->stop();
    else
        timer_->start();
}

int TSectionList::Draw(TCanvas& canvas, const QRect& aRect, int clipWidth, int x)
{
    // The document Y of the clip rectangle's bottom edge.
    DrawBottom = YOff + aRect.y() + aRect.height();
    if (timer_)
        timer_->stop();
    // AnimationTick steps only GIFs whose ShowIt is true, so a GIF not marked shown again after
    // this reset is not stepped.
    for (TViewerGif* gif : AGifList)
        gif->ShowIt = false;
    // Drawn at document Y 0. YOff is applied by the sections.
    const int bottom = TCell::Draw(canvas, aRect, clipWidth, x, 0);
    // Controls are placed again only after the page has scrolled.
    if (ControlsMoved) {
        PlaceControls();
        ControlsMoved = false;
    }
    if (timer_ && !AGifList.empty())
        timer_->start();
    return bottom;
}

bool TSectionList::LinkAtPoint(int x, int y, TFormControlObj*& formControl, TUrlTarget& urlTarget)
{
    TFontObj* const oldLink = HotLink;
    TImageObj* const oldImage = HotImage;
    // Cleared before the hit test so that it can set them afresh. Comparing with the old values
    // finds a change.
    HotLink = nullptr;
    HotImage = nullptr;
    const bool found = TCell::LinkAtPoint(x, y, formControl, urlTarget);
    // Link highlighting changes only when OverLinksActive is set, whereas image hover always
    // follows the pointer.
    if (OverLinksActive && HotLink != oldLink) {
        if (oldLink != nullptr)
            oldLink->SetHot(false);
        if (HotLink != nullptr)
            HotLink->SetHot(true);
        host_.InvalidatePanel();
    }
    if (HotImage != oldImage) {
        if (oldImage != nullptr)
            oldImage->SetHover(false);
        if (HotImage != nullptr)
            HotImage->SetHover(true);
        host_.InvalidatePanel();
    }
    return found;
}

std::string TSectionList::CopySelectedText()
{
    ClipBuffer.clear();
    // An empty or reversed selection copies nothing.
    if (SelE > SelB)
        CopySelectionText();
    // Moved out, so ClipBuffer must be cleared again before the next copy, as it is at the top.
    return std::move(ClipBuffer);
}

void TSectionList::SetYOffset(int y)
{
    if (y == YOff)
        return;
    YOff = y;
    // Every control is marked not shown. The next Draw then calls PlaceControls, which hides or
    // moves off screen any control still not shown.
    ControlsMoved = true;
    for (TFormControlObj* control : FormControlList)
        control->Shown = false;
}

void TSectionList::ClearHot()
{
    const bool any = HotLink != nullptr || HotImage != nullptr;
    if (HotLink != nullptr)
        HotLink->SetHot(false);
    if (HotImage != nullptr)
        HotImage->SetHover(false);
    HotLink = nullptr;
    HotImage = nullptr;
    if (any)
        host_.InvalidatePanel();
}

int TSectionList::GetSectionTop(int n) const
{
    // Section 0 and any n below it are at the top. For example, with 3 sections laid out, n 7
    // gives SectionTop(2).
    if (n < 1 || LaidOutCount() == 0)
        return 0;
    n = std::min(n, LaidOutCount() - 1);
    return SectionTop(n);
}

void TSectionList::AnimationTick()
{
    for (TViewerGif* gif : AGifList)
        if (gif->ShowIt && gif->StepAnimation()) {
            // Repaints only the rectangle where the stepped GIF was last drawn.
            const QRect place = gif->LastDrawnRect();
            host_.InvalidatePanelRect(place.x(), place.y(), place.width(), place.height());
        }
    if (timer_)
        timer_->setInterval(AnimationInterval);
}

void TSectionList::PlaceControls()
{
    // While any control has focus, unshown controls are moved off screen instead of hidden.
    const bool focused = std::any_of(FormControlList.begin(), FormControlList.end(),
                                     [](const TFormControlObj* control) { return control->HasFocus(); });
    for (TFormControlObj* control : FormControlList)
        if (!control->Shown && control->HasWindowedControl()) {
            if (focused)
                control->MoveOffScreen();
            else
                control->Hide();
        }
}

void TSectionList::EnterCell()
{
    // The count is undone before throwing because a TCellNesting whose constructor throws never
    // runs its destructor, so LeaveCell would not balance it.
    if (++cellDepth_ > MaxCellNesting) {
        --cellDepth_;
        throw EProcessError("Tables are nested too deeply");
    }
}

TLoadedImage TSectionList::GetTheBitmap(const std::string& name, int transparent)
{
    TLoadedImage result;
    if (name.empty())
        return result;
    // The cache key combines the page folder with the name, so the same name in another folder is
    // a separate entry.
    const std::string key = ImageCacheKey(PageFolder, name);
    TStringBitmapList& cache = ImageCache();
    if (const int index = cache.IndexOf(key); index >= 0) {
        TBitmapItem* item = cache.FetchEntry(index);
        result.FromCache = true;
        result.CacheKey = key;
        // A cached animated GIF is returned with its own transparency and no bitmap.
        if (item->IsGif()) {
            result.Gif = item->Gif;
            result.Transparent = item->Transp;
            return result;
        }
        // A GIF or PNG's own transparency takes precedence over the one requested.
        if (item->Transp == trGif || item->Transp == trPng) {
            result.Transparent = item->Transp;
        } else if (transparent == trLLCorner) {
            if (!item->Mask && item->Bitmap) {
                QImage mask = MakeMask(*item->Bitmap, false, 0);
                if (!mask.isNull())
                    item->Mask = std::make_shared<QImage>(std::move(mask));
            }
            item->Transp = trLLCorner;
            result.Transparent = trLLCorner;
        }
        result.Bitmap = item->Bitmap;
        result.Mask = item->Mask;
        return result;
    }

    int transparency = transparent;
    QImage bitmap;
    QImage mask;
    std::unique_ptr<TViewerGif> gif;
    bool singleFrame = true;
    if (host_.Events().Handles(veImageRequest)) {
        const TImageAnswer answer = host_.Events().OnImageRequest(name);
        // A picture that is not ready yet is neither cached nor counted.
        if (answer.Kind == TImageAnswer::iaWait) {
            result.Delayed = true;
            return result;
        }
        if (answer.Kind == TImageAnswer::iaBytes && !answer.Bytes.empty()) {
            // Read in place: the answer's buffer is the only copy.
            const TMemoryStream stream(QByteArray::fromRawData(reinterpret_cast<const char*>(answer.Bytes.data()),
                                                               qsizetype(answer.Bytes.size())));
            // For host-supplied bytes the format is sniffed from the data. File names use their
            // extension instead.
            const TImageFormat format = SniffImageFormat(stream.Memory(), size_t(stream.Size()));
            if (format == ifGif87 || format == ifGif89)
                gif = LoadGIFStream(stream, singleFrame);
            if (!gif)
                bitmap = LoadImageFromStream(&stream, transparency, mask);
        }
    } else {
        // Read by the name's bytes, which need not be text.
        if (const std::optional<QByteArray> bytes = ReadNamedFile(name)) {
            if (HasGifExtension(name))
                gif = LoadGIFStream(reinterpret_cast<const uint8_t*>(bytes->constData()), size_t(bytes->size()),
                                    singleFrame);
            if (!gif)
                bitmap = LoadImageFileBytes(*bytes, LowerExtension(name), transparency, mask);
        }
    }

    // A GIF with one frame becomes a plain bitmap, copied from the frame before the decoder is
    // dropped.
    if (gif && !gif->Animated()) {
        // A still GIF is kept as a plain bitmap.
        bitmap = gif->FirstFrameBitmap().copy();
        if (gif->IsTransparent()) {
            if (const QImage* gifMask = gif->FirstFrameMask())
                mask = gifMask->copy();
            transparency = trGif;
        } else if (transparency == trLLCorner) {
            mask = MakeMask(bitmap, false, 0);
        }
        gif.reset();
    }
    if (!gif && bitmap.isNull())
        return result;
    // One budget for all the pictures of a page: past it a picture shows as
    // missing, as one that cannot be read does.
    const int64_t pixels = gif ? int64_t(gif->Width()) * gif->Height() : int64_t(bitmap.width()) * bitmap.height();
    // For example, a 1000×800 picture uses 800000 pixels of the budget. A picture that would pass
    // the budget is neither counted nor cached.
    if (picturePixels_ + pixels > PicturePixelBudget)
        return result;
    picturePixels_ += pixels;

    auto item = std::make_unique<TBitmapItem>();
    if (gif)
        item->Gif = std::shared_ptr<TViewerGif>(std::move(gif));
    else
        item->Bitmap = std::make_shared<QImage>(std::move(bitmap));
    if (!mask.isNull())
        item->Mask = std::make_shared<QImage>(std::move(mask));
    // A transparency mode is kept only when there is a mask to go with it.
    item->Transp = item->Mask ? transparency : trNone;
    result.Bitmap = item->Bitmap;
    result.Gif = item->Gif;
    result.Mask = item->Mask;
    result.Transparent = item->Transp;
    // The key is returned only when the cache took the entry. Callers release an entry only when
    // they hold a key.
    if (cache.AddCacheEntry(key, item))
        result.CacheKey = key;
    return result;
}

TCellNesting::TCellNesting(TSectionList* document) : document_(document)
{
    // The depth is raised for the guard's lifetime and lowered by its destructor, also when layout
    // throws.
    document_->EnterCell();
}

TCellNesting::~TCellNesting()
{
    document_->LeaveCell();
}

} // namespace morvel::htmlview
