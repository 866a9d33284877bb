// What the viewer tells the application and asks of it: pictures and pages
// by name, link clicks, notices. The application implements it and hands
// it to the viewer with SetEvents; a viewer without one behaves as if no
// handler were assigned.
#pragma once

#include "crypto/secure_buffer.h"

#include <string>
#include <type_traits>
#include <vector>

namespace morvel::htmlview {

class TFormControlObj;
class TImageObj;

struct TRightClickParameters {
    std::string LinkUrl;
    std::string LinkTarget;
    TImageObj* ImageObj = nullptr;
    int ImageXPos = 0;
    int ImageYPos = 0;
    std::string WordAtMouse;
};

struct TFormSubmission {
    std::string Action;
    std::string Target;
    std::string EncType;
    std::string Method;
    std::vector<std::string> Results;
};

// The answer to a picture request. The bytes are the picture file; they
// are read in place and wiped when the answer goes.
struct TImageAnswer {
    enum TKind : int { iaNone, iaWait, iaBytes };
    TKind Kind = iaNone;
    SecureBuffer Bytes;

    static TImageAnswer None() { return {}; }
    // "Not yet available": the image is shown as delayed.
    static TImageAnswer Wait() { return {iaWait, {}}; }
    static TImageAnswer Of(SecureBuffer bytes) { return {iaBytes, std::move(bytes)}; }
};

// Events whose having a handler changes what the viewer does.
enum TViewerEvent : int {
    veImageRequest,
    veObjectClick,
    veFormSubmit,
    veInclude,
    veSoundRequest,
    veScript,
    veMetaRefresh,
    veImageClick,
    veImageOver,
    veRightClick,
    veMouseDouble,
    veDragOver,
    veDragDrop,
};

// Where a drag over the viewer is.
enum TDragState : int { dsDragEnter, dsDragLeave, dsDragMove };

// The button of a mouse event.
enum TMouseButton : int { mbLeft, mbRight, mbMiddle };

// The keys held during a mouse event, as bits.
enum TShiftStateBit : int { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
using TShiftState = int;

// What a drag carries, as far as the page's handlers read it.
struct TDragSource {
    std::string Text;
    std::vector<std::string> Urls;
};

// Which viewer raised a drag event, for handlers serving more than one;
// only compared, never followed.
using TViewerSender = const void*;

// The signatures of the events below, by the names the viewer's design
// gives them.
using THotSpotEvent = void(const std::string& src);
using THotSpotClickEvent = void(const std::string& src, bool& handled);
using TGetImageEvent = TImageAnswer(const std::string& src);
using TScriptEvent = void(const std::string& name, const std::string& language, std::string script);
using TFormSubmitEvent = void(const TFormSubmission& submission);
using TProcessingEvent = void(bool processingOn);
using TIncludeType = void(const std::string& command, std::vector<std::string> params, std::string& text);
using TSoundType = void(const std::string& src, int loop, bool terminate);
using TMetaType = void(const std::string& httpEq, const std::string& name, const std::string& content);
using TMetaRefreshType = void(int delay, const std::string& url);
using TImageClickEvent = void(TImageObj* image, TMouseButton button, TShiftState shift, int x, int y);
using TImageOverEvent = void(TImageObj* image, TShiftState shift, int x, int y);
using TObjectClickEvent = void(TFormControlObj* control, const std::string& onClick);
using TRightClickEvent = void(const TRightClickParameters& parameters);
using TMouseEvent = void(TMouseButton button, TShiftState shift, int x, int y);

class TViewerEvents {
public:
    virtual ~TViewerEvents() = default;

    // Whether the application handles the event; the others are notices
    // it may leave alone.
    virtual bool Handles(TViewerEvent event) const
    {
        (void)event;
        return false;
    }

    // Names are the page's bytes, which need not be text in any encoding.
    virtual TImageAnswer OnImageRequest(const std::string& src)
    {
        (void)src;
        return {};
    }
    // The image-name expansion hook, used when image requests are handled.
    virtual std::string OnExpandImageName(const std::string& src) { return src; }
    // Asked before a page or picture file is read: true when the application
    // supplies the file from memory (it need not be on disk), text then
    // holding the page's source (null for a picture, whose bytes come through
    // OnImageRequest). The viewer zeroes the text once parsed.
    virtual bool OnFileRequest(const std::string& fileName, std::string* text)
    {
        (void)fileName, (void)text;
        return false;
    }
    // handled stops the viewer's own navigation.
    virtual void OnHotSpotClick(const std::string& src, bool& handled) { (void)src, (void)handled; }
    virtual void OnHotSpotCovered(const std::string& src) { (void)src; }
    virtual void OnProcessing(bool processingOn) { (void)processingOn; }
    virtual void OnHistoryChange() {}
    virtual void OnFormSubmit(const TFormSubmission& submission) { (void)submission; }
    virtual void OnObjectClick(TFormControlObj* control, const std::string& onClick) { (void)control, (void)onClick; }
    // Runs on the parse thread, as do Include, SoundRequest and Meta.
    virtual void OnScript(const std::string& name, const std::string& language, std::string script)
    {
        (void)name, (void)language, (void)script;
    }
    virtual void OnInclude(const std::string& command, std::vector<std::string> params, std::string& text)
    {
        (void)command, (void)params, (void)text;
    }
    virtual void OnSoundRequest(const std::string& src, int loop, bool terminate)
    {
        (void)src, (void)loop, (void)terminate;
    }
    virtual void OnMeta(const std::string& httpEq, const std::string& name, const std::string& content)
    {
        (void)httpEq, (void)name, (void)content;
    }
    virtual void OnMetaRefresh(int delay, const std::string& url) { (void)delay, (void)url; }
    virtual void OnImageClick(TImageObj* image, TMouseButton button, TShiftState shift, int x, int y)
    {
        (void)image, (void)button, (void)shift, (void)x, (void)y;
    }
    virtual void OnImageOver(TImageObj* image, TShiftState shift, int x, int y)
    {
        (void)image, (void)shift, (void)x, (void)y;
    }
    virtual void OnRightClick(const TRightClickParameters& parameters) { (void)parameters; }
    virtual void OnMouseDouble(TMouseButton button, TShiftState shift, int x, int y)
    {
        (void)button, (void)shift, (void)x, (void)y;
    }
    virtual void OnMouseMove(TShiftState shift, int x, int y) { (void)shift, (void)x, (void)y; }
    // A drag over the paint panel (x, y in its coordinates), handed on with
    // the viewer as sender. accept is true on entry; false refuses the drop.
    virtual void OnDragOver(TViewerSender sender, const TDragSource* source, int x, int y, TDragState state,
                            bool& accept)
    {
        (void)sender, (void)source, (void)x, (void)y, (void)state, (void)accept;
    }
    virtual void OnDragDrop(TViewerSender sender, const TDragSource* source, int x, int y)
    {
        (void)sender, (void)source, (void)x, (void)y;
    }
};

template <typename Event, typename Member>
inline constexpr bool kEventIs = std::is_same_v<Member, Event TViewerEvents::*>;
static_assert(kEventIs<THotSpotEvent, decltype(&TViewerEvents::OnHotSpotCovered)>);
static_assert(kEventIs<THotSpotClickEvent, decltype(&TViewerEvents::OnHotSpotClick)>);
static_assert(kEventIs<TGetImageEvent, decltype(&TViewerEvents::OnImageRequest)>);
static_assert(kEventIs<TScriptEvent, decltype(&TViewerEvents::OnScript)>);
static_assert(kEventIs<TFormSubmitEvent, decltype(&TViewerEvents::OnFormSubmit)>);
static_assert(kEventIs<TProcessingEvent, decltype(&TViewerEvents::OnProcessing)>);
static_assert(kEventIs<TIncludeType, decltype(&TViewerEvents::OnInclude)>);
static_assert(kEventIs<TSoundType, decltype(&TViewerEvents::OnSoundRequest)>);
static_assert(kEventIs<TMetaType, decltype(&TViewerEvents::OnMeta)>);
static_assert(kEventIs<TMetaRefreshType, decltype(&TViewerEvents::OnMetaRefresh)>);
static_assert(kEventIs<TImageClickEvent, decltype(&TViewerEvents::OnImageClick)>);
static_assert(kEventIs<TImageOverEvent, decltype(&TViewerEvents::OnImageOver)>);
static_assert(kEventIs<TObjectClickEvent, decltype(&TViewerEvents::OnObjectClick)>);
static_assert(kEventIs<TRightClickEvent, decltype(&TViewerEvents::OnRightClick)>);
static_assert(kEventIs<TMouseEvent, decltype(&TViewerEvents::OnMouseDouble)>);

// The events of a viewer that has none: nothing handled.
TViewerEvents& NoViewerEvents();

} // namespace morvel::htmlview
