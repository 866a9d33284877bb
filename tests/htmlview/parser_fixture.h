// Parsing a page on the test thread into a document on a fixed-metrics host,
// with a recording of the events the parser raises.
#pragma once

#include "fixed_metrics_host.h"
#include "htmlview/layout/document_dump.h"
#include "htmlview/parse/html_parser.h"

#include <string>
#include <string_view>
#include <vector>

namespace morvel::htmlview::testing {

class TRecordingParserEvents : public TParserEvents {
public:
    bool Viewer = true;
    bool IncludeHandler = false;
    bool SoundHandler = false;
    bool ScriptHandler = false;
    std::string IncludeText;
    std::vector<std::string> Calls;
    int MarginWidth = -2;
    int MarginHeight = -2;

    bool IsViewer() const override { return Viewer; }
    void SetMargins(int width, int height) override
    {
        MarginWidth = width;
        MarginHeight = height;
    }
    bool HasInclude() const override { return IncludeHandler; }
    void Include(const std::string& command, std::vector<std::string> params, std::string& text) override
    {
        std::string call = "Include " + command;
        for (const auto& param : params)
            call += " " + param;
        Calls.push_back(call);
        text = IncludeText;
    }
    bool HasSoundRequest() const override { return SoundHandler; }
    void SoundRequest(const std::string& src, int loop, bool terminate) override
    {
        Calls.push_back("Sound " + src + " " + std::to_string(loop) + (terminate ? " terminate" : ""));
    }
    void Meta(const std::string& httpEq, const std::string& name, const std::string& content) override
    {
        Calls.push_back("Meta " + httpEq + "|" + name + "|" + content);
    }
    bool HasScript() const override { return ScriptHandler; }
    void Script(const std::string& name, const std::string& language, std::string script) override
    {
        Calls.push_back("Script " + name + "|" + language + "|" + script);
    }
};

// A text that arrives in two batches, as the parse thread hands them on:
// the parser reads the first and waits at its end for the second.
class TTwoBatchSource : public TParseSource {
public:
    TTwoBatchSource(std::string_view text, size_t cut) : text_(text.substr(0, cut)), rest_(text.substr(cut)) {}
    const std::string& Buffer() const override { return text_; }
    bool EndOfBuffer() override
    {
        if (rest_.empty())
            return false;
        text_ += rest_;
        rest_.clear();
        return true;
    }

private:
    std::string text_;
    std::string rest_;
};

struct TParsedPage {
    TTestDocument Doc;
    TPageParser Parser;
    TAnchorList Anchors;
    TRecordingParserEvents Events;

    // Parses html on this thread; returns the document dump.
    std::string Parse(const std::string& html)
    {
        TStringSource source(html);
        Parser.ParseHtml(Doc.Document, Anchors, source, &Events);
        return DumpDocument(Doc.Document);
    }
    // Parses html given in two batches, cut at cut.
    std::string ParseInBatches(const std::string& html, size_t cut)
    {
        TTwoBatchSource source(html, cut);
        Parser.ParseHtml(Doc.Document, Anchors, source, &Events);
        return DumpDocument(Doc.Document);
    }
    std::string ParsePlain(const std::string& text)
    {
        TStringSource source(text);
        Parser.ParsePlainText(Doc.Document, Anchors, source);
        return DumpDocument(Doc.Document);
    }
};

// The dump's lines with their indentation, in order.
std::vector<std::string> DumpLines(const std::string& dump);
// Whether the expected lines occur in the dump in this order (each as a
// whole line, indentation included); the first missing one in missing.
bool HasLinesInOrder(const std::string& dump, const std::vector<std::string>& expected, std::string& missing);

} // namespace morvel::htmlview::testing
