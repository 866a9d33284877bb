// What the parser asks of whoever owns the document (the viewer control):
// host events for command comments, background sounds, META elements and
// scripts, and the page margins a BODY sets.
#pragma once

#include <string>
#include <vector>

namespace morvel::htmlview {

class TParserEvents {
public:
    virtual ~TParserEvents() = default;

    // The BODY margins and the META charset apply only to the viewer.
    virtual bool IsViewer() const { return false; }
    virtual void SetMargins(int width, int height) { (void)width, (void)height; }

    // The following run on the main thread (the parse source's SyncCall),
    // except Script, which runs on the parse thread.
    virtual bool HasInclude() const { return false; }
    // params: Name="Value" entries; handed over with the call.
    virtual void Include(const std::string& command, std::vector<std::string> params, std::string& text)
    {
        (void)command, (void)params, (void)text;
    }
    virtual bool HasSoundRequest() const { return false; }
    virtual void SoundRequest(const std::string& src, int loop, bool terminate)
    {
        (void)src, (void)loop, (void)terminate;
    }
    // The viewer's META handler.
    virtual void Meta(const std::string& httpEq, const std::string& name, const std::string& content)
    {
        (void)httpEq, (void)name, (void)content;
    }
    virtual bool HasScript() const { return false; }
    // script: the element's text, line ends as CR LF; handed over.
    virtual void Script(const std::string& name, const std::string& language, std::string script)
    {
        (void)name, (void)language, (void)script;
    }
};

} // namespace morvel::htmlview
