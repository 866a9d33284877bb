/*
 * Receives the parser's events for a page shown in a viewer and passes each one on to the
 * application's events, but only those the application says it handles. META is always forwarded
 * first. An http-equiv refresh with a plain digit delay is also recorded in refreshDelay_ and
 * refreshUrl_ for the viewer to take later.
 */
#include "htmlview/parse/viewer_parser_events.h"

#include "htmlview/parse/html_tokenizer.h"
#include "crypto/blank_text.h"

#include <algorithm>

namespace morvel::htmlview {

void TViewerParserEvents::ForgetMargins()
{
    // -1 means no pending margin, and it is the value that the Take methods leave behind.
    pendingMarginWidth_ = -1;
    pendingMarginHeight_ = -1;
}

void TViewerParserEvents::SetMargins(int width, int height)
{
    // A negative value keeps any margin already pending for that side.
    if (width >= 0)
        pendingMarginWidth_ = width;
    if (height >= 0)
        pendingMarginHeight_ = height;
}

void TViewerParserEvents::Include(const std::string& command, std::vector<std::string> params, std::string& text)
{
    if (Handles(veInclude))
        events_().OnInclude(command, std::move(params), text);
}

void TViewerParserEvents::SoundRequest(const std::string& src, int loop, bool terminate)
{
    if (Handles(veSoundRequest))
        events_().OnSoundRequest(src, loop, terminate);
}

void TViewerParserEvents::Meta(const std::string& httpEq, const std::string& name, const std::string& content)
{
    events_().OnMeta(httpEq, name, content);
    if (!Handles(veMetaRefresh) || AsciiLower(httpEq) != "refresh")
        return;
    const size_t semicolon = content.find(';');
    const std::string delayText(TrimBlanks(content.substr(0, semicolon)));
    int delay = -1;
    // Only digits are accepted, and fewer than 9 of them, so stoi cannot overflow. A value such as
    // "5.5" or a blank delay sets no refresh.
    if (!delayText.empty() && delayText.find_first_not_of("0123456789") == std::string::npos && delayText.size() < 9)
        delay = std::stoi(delayText);
    if (delay < 0)
        return;
    // Zero means no refresh, so a "0" delay is stored as 1.
    refreshDelay_ = std::max(delay, 1);
    // The position is found in a lowercased copy but cut from the original, keeping the URL's
    // case. For "5; URL=Next.html" the result is delay 5 and URL "Next.html". Without "url=" the
    // URL is empty.
    const size_t url = AsciiLower(content).find("url=");
    refreshUrl_ = url == std::string::npos ? std::string() : content.substr(url + 4);
}

void TViewerParserEvents::Script(const std::string& name, const std::string& language, std::string script)
{
    if (Handles(veScript))
        events_().OnScript(name, language, std::move(script));
}

} // namespace morvel::htmlview
