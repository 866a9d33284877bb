// The HTML parser: turns the text of a page (or a plain text) into the
// document, section by section, as the parse thread reads it.
#pragma once

#include "htmlview/layout/fonts.h"
#include "htmlview/parse/html_parser_events.h"
#include "htmlview/parse/html_tokenizer.h"
#include "htmlview/base/url_target.h"

#include <bitset>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace morvel::htmlview {

class TCell;
class TFormControlObj;
class TSection;
class TSectionList;
class ThtmlForm;
class ThtmlTable;
class TListBoxFormControlObj;
class TTextAreaFormControlObj;

// Anchor names (upper case, without "#") with the section that holds each;
// the first of equal names wins.
using TAnchorList = std::map<std::string, TSection*>;

// ALIGN as a justification: "left" 1, "center" 2, "right" 3, else current.
int AlignOf(const TAttributeList& attributes, int current);

class TSymSet {
public:
    TSymSet() = default;
    TSymSet(std::initializer_list<Sy> symbols)
    {
        for (Sy s : symbols)
            bits_.set(size_t(s));
    }
    bool Has(Sy s) const { return bits_.test(size_t(s)); }
    TSymSet operator+(const TSymSet& other) const
    {
        TSymSet result = *this;
        result.bits_ |= other.bits_;
        return result;
    }

private:
    std::bitset<256> bits_;
};

class TPageParser : public THtmlTokenizer {
public:
    static constexpr int MaxFontStack = 25;
    // Blocks, lists and tables nest no deeper; a deeper opening tag is
    // skipped, so hostile nesting cannot exhaust the stack.
    static constexpr int MaxNesting = 100;
    // Open B, I, EM and the like that an end tag can find; past this many,
    // further ones are not kept (their bits are set already or soon lost).
    static constexpr int MaxStyleStack = 100;

    TPageParser();
    ~TPageParser() override;

    // Parses the source as HTML into the document. events may be null.
    void ParseHtml(TSectionList& document, TAnchorList& anchors, TParseSource& source, TParserEvents* events);
    // One pre-formatted section per line; no markup is interpreted.
    void ParsePlainText(TSectionList& document, TAnchorList& anchors, TParseSource& source);

    // Results, read by the viewer after each layout.
    std::string Title;
    std::string BaseHref;
    std::string BaseTarget;

protected:
    bool HasIncludeHandler() const override;
    void EncodingChanged() override;
    void IncludeHandler(const std::string& command, std::vector<std::string> params, std::string& text) override;

private:
    // page: HTML, whose encoding the page names; else plain text.
    void StartParse(TSectionList& document, TAnchorList& anchors, TParseSource& source, TParserEvents* events,
                    bool page);
    void EndParse();
    // Once the first character is read (the first text has arrived and its
    // encoding is chosen): a UTF-8 or decoded page makes the document UTF-8
    // and a byte-order mark is passed.
    void TakePageCharset();

    // Fonts. Each level remembers the start tag that pushed it, so that an
    // end tag pops only what its own start tag pushed.
    TMyFont& TopFont() { return fontStack_.back(); }
    bool PushFont(const TMyFont& font, Sy owner);
    // Pops the nearest level pushed by owner, with every level above it;
    // false (nothing popped) when owner pushed none above the floor.
    bool PopFontOf(Sy owner);
    void PopFontsTo(size_t depth);
    TMyFont MonospaceFont() const;
    // Inline monospace: the pre-formatted face at 10/12 of the size in force.
    TMyFont MonospaceFace() const;
    void SetFontSize(TMyFont& font, int sizeIndex) const;
    void ChangeFont();

    // Sections.
    void CloseSection();
    void OpenSection(int justify, int level);
    void EnsureSection(int level);
    TUrlTarget CurrentLinkTarget() const;
    void EndLink();

    // The contexts a tag can stand in that share handlers: the body, a
    // list, running text (in the body, a list item or a table cell) and
    // pre-formatted text.
    enum TTagContext : uint8_t { tcBlock = 1, tcList = 2, tcInline = 4, tcPre = 8 };
    // A tag's work where several contexts do the same; true when the
    // context is to read on to the next token (pre-formatted text reads on
    // by characters whatever the answer).
    using TTagHandler = bool (*)(TPageParser& parser, int level, const TSymSet& stops);
    // Null for a tag that the context handles itself, or ignores.
    static TTagHandler SharedHandler(TTagContext context, Sy tag);

    // Block structure.
    Sy ParseBlock(int level, const TSymSet& stops);
    // One inline or structural token; false when the token is none of them.
    bool DoInline(int level, const TSymSet& stops);
    void DoBody();
    void DoMeta();
    void DoLooseListItem(const TSymSet& stops);
    void DoDivision(int level, const TSymSet& stops);
    void DoParagraph(int level);
    void DoFont(bool baseFont);
    void DoBigSmall(bool big);
    void DoAnchor(int level);
    void AddImage(int level);
    void ApplyStyle(Sy s);
    // style_ from the context's bits and the open style tags.
    void RecomputeStyle();
    // Back to the style context saved at a table (cells start from it).
    void RestoreStyle(int base, size_t openStyles);
    // Text; an entity that the 8-bit font cannot hold goes in a UTF-8 run.
    void AppendText(const TokenObj& token);
    // Whether the entity just read has a character the font cannot hold.
    bool EntityNeedsUtf8() const;
    void AppendUtf8Entity(const TokenObj& token);
    void SetNoBreak(bool noBreak);
    void ParseList(int level, Sy listSym, const TSymSet& stops);
    void ParseTable(int level);
    void ParsePre(int level);
    void OpenPreLine(int level);
    void EnsurePreLine(int level);
    // flush hands the text read so far to the line.
    void PreTag(int level, bool& done, const std::function<void()>& flush);
    // False when the map ended at a token it did not consume.
    bool ParseMap();
    void ParseScript();
    void SkipStyleSheet();

    // Forms.
    void DoFormControl(int level);
    void ReadSelectOptions(TListBoxFormControlObj* control);
    void ReadTextAreaText(TTextAreaFormControlObj* control);
    void DoForm();

    TSectionList* doc_ = nullptr;
    TCell* cell_ = nullptr;
    TAnchorList* anchors_ = nullptr;
    TParserEvents* events_ = nullptr;
    std::unique_ptr<TSection> section_;
    std::vector<TMyFont> fontStack_;
    std::vector<Sy> fontOwners_; // the start tag of each font level
    // End tags pop no font below this depth: the fonts of a table's
    // surroundings, or the PRE font inside PRE.
    size_t fontFloor_ = 1;
    struct TOpenStyle {
        Sy Start;
        int Bit;
    };
    std::vector<TOpenStyle> openStyles_;
    int styleBase_ = 0;     // bits the context sets (a header cell's bold)
    size_t styleFloor_ = 0; // end tags find no open style below this
    int justify_ = 1;
    int textDir_ = 0; // TTextDir of the enclosing HTML, BODY or DIV
    int style_ = 0;
    bool noBreak_ = false;
    bool inPre_ = false;
    int preColumn_ = 0; // characters on the pre-formatted line so far
    int script_ = 0;
    bool inLink_ = false;
    TUrlTarget link_;
    int baseSize_ = 3;
    ThtmlForm* form_ = nullptr;
    bool blockJustOpened_ = false;
    int depth_ = 0;
};

} // namespace morvel::htmlview
