// Viewer events for tests: each handler is a callable that may stay unset,
// and an unset one is not handled.
#pragma once

#include "htmlview/layout/viewer_events.h"

#include <functional>
#include <string>
#include <vector>

namespace morvel::htmlview::testing {

// Lets a test supply only the viewer callbacks it needs by assigning std::function members; each
// On override forwards its arguments to the matching member.
class TTestEvents : public TViewerEvents {
public:
    std::function<TImageAnswer(const std::string& src)> ImageRequest;
    std::function<bool(const std::string& fileName, std::string* text)> FileRequest;
    std::function<void(const std::string& src, bool& handled)> HotSpotClick;
    std::function<void(const std::string& src)> HotSpotCovered;
    std::function<void(bool processingOn)> Processing;
    std::function<void()> HistoryChange;
    std::function<void(const TFormSubmission& submission)> FormSubmit;
    std::function<void(const std::string& name, const std::string& language, std::string script)> Script;
    std::function<void(const std::string& command, std::vector<std::string> params, std::string& text)> Include;
    std::function<void(const std::string& src, int loop, bool terminate)> SoundRequest;
    std::function<void(const std::string& httpEq, const std::string& name, const std::string& content)> Meta;
    std::function<void(int delay, const std::string& url)> MetaRefresh;
    std::function<void(TViewerSender sender, const TDragSource* source, int x, int y, TDragState state, bool& accept)>
        DragOver;
    std::function<void(TViewerSender sender, const TDragSource* source, int x, int y)> DragDrop;

    // Only these eight events are ever reported, and only while their callable is set; the other
    // callables are never announced here even when assigned, but their overrides check for an
    // empty callable themselves.
    bool Handles(TViewerEvent event) const override
    {
        switch (event) {
        case veImageRequest:
            return bool(ImageRequest);
        case veFormSubmit:
            return bool(FormSubmit);
        case veScript:
            return bool(Script);
        case veInclude:
            return bool(Include);
        case veSoundRequest:
            return bool(SoundRequest);
        case veMetaRefresh:
            return bool(MetaRefresh);
        case veDragOver:
            return bool(DragOver);
        case veDragDrop:
            return bool(DragDrop);
        default:
            return false;
        }
    }
    TImageAnswer OnImageRequest(const std::string& src) override
    {
        // An unset callable yields TImageAnswer::None().
        return ImageRequest ? ImageRequest(src) : TImageAnswer::None();
    }
    bool OnFileRequest(const std::string& fileName, std::string* text) override
    {
        // Gives false when no callable is set, leaving text untouched.
        return FileRequest && FileRequest(fileName, text);
    }
    void OnHotSpotClick(const std::string& src, bool& handled) override
    {
        if (HotSpotClick)
            HotSpotClick(src, handled);
    }
    void OnHotSpotCovered(const std::string& src) override
    {
        if (HotSpotCovered)
            HotSpotCovered(src);
    }
    void OnProcessing(bool processingOn) override
    {
        if (Processing)
            Processing(processingOn);
    }
    void OnHistoryChange() override
    {
        if (HistoryChange)
            HistoryChange();
    }
    // This override and the others without a check call their callable directly, so they are meant
    // only for events that Handles reported; calling an empty std::function throws
    // std::bad_function_call.
    void OnFormSubmit(const TFormSubmission& submission) override { FormSubmit(submission); }
    void OnScript(const std::string& name, const std::string& language, std::string script) override
    {
        // The script arrives by value and is moved on to the callable.
        Script(name, language, std::move(script));
    }
    void OnInclude(const std::string& command, std::vector<std::string> params, std::string& text) override
    {
        // params is taken by value and moved on; text is the out parameter the callable fills.
        Include(command, std::move(params), text);
    }
    void OnSoundRequest(const std::string& src, int loop, bool terminate) override
    {
        SoundRequest(src, loop, terminate);
    }
    void OnMeta(const std::string& httpEq, const std::string& name, const std::string& content) override
    {
        if (Meta)
            Meta(httpEq, name, content);
    }
    void OnMetaRefresh(int delay, const std::string& url) override { MetaRefresh(delay, url); }
    void OnDragOver(TViewerSender sender, const TDragSource* source, int x, int y, TDragState state,
                    bool& accept) override
    {
        DragOver(sender, source, x, y, state, accept);
    }
    void OnDragDrop(TViewerSender sender, const TDragSource* source, int x, int y) override
    {
        DragDrop(sender, source, x, y);
    }
};

} // namespace morvel::htmlview::testing
