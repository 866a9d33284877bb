// The parser's reader: characters with line ends folded and comments
// skipped, then tokens (tags with their attributes, entities, text runs).
#pragma once

#include "htmlview/base/attributes.h"
#include "htmlview/parse/html_symbols.h"
#include "htmlview/parse/page_charset.h"
#include "htmlview/parse/page_decoder.h"
#include "htmlview/parse/parse_source.h"
#include "htmlview/base/token_obj.h"
#include "crypto/ascii_case.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace morvel::htmlview {

constexpr char EofChar = 26;
constexpr char CrChar = 13;

// The text ended inside a comment; the parse ends quietly with what it has.
class EParseError : public std::runtime_error {
public:
    EParseError() : std::runtime_error("Open Comment at End of HTML File") {}
};

class THtmlTokenizer {
public:
    THtmlTokenizer() = default;
    virtual ~THtmlTokenizer() = default;
    THtmlTokenizer(const THtmlTokenizer&) = delete;
    THtmlTokenizer& operator=(const THtmlTokenizer&) = delete;

    // Current token.
    Sy Sym = Sy::Eof;
    TokenObj Token; // text of a text token, with source positions
    TAttributeList Attributes;
    int HeadingLevel = 0; // the digit after H or /H; 0 when none
    int TokenPos = -1;    // source position where the token began
    // The token is one entity, whose characters are EntityChars.
    bool EntityToken = false;
    // The characters of the last entity read; empty when it stayed as typed.
    std::u32string EntityChars;
    // The CHARSET attribute of a META tag (a name the attribute table does
    // not hold); empty for any other tag.
    std::string MetaCharsetAttribute;

    // Current character (the one after the token) and its upper-case copy.
    char Ch = EofChar;
    char LCh = EofChar;
    // Ch is the blank that a TAB reads as (pre-formatted text lines it up).
    bool ChWasTab = false;
    // Index of Ch in the main text; -1 before the first. Included text
    // does not advance it.
    int SourcePos = -1;

protected:
    // Starts reading a source; reads nothing yet. The encoding is chosen
    // when the text's head has arrived: a page's by what it declares (and
    // read as UTF-8 from then on when it is decoded; a page that declares
    // nothing there by the first META met later, from that META on), a
    // plain text's by whether it is UTF-8.
    void StartReading(TParseSource& source, bool page);
    void StopReading();

    // One character: line ends folded (CR LF, LF CR and LF become CR), TAB a
    // blank, the end of the text (or a Ctrl-Z) EofChar for good.
    void GetCh();
    // GetCh, then skips every comment or declaration that starts here.
    void GetChSkip();
    void SkipWhiteSpace();
    // The next token.
    void Next();
    // At "<": reads a tag into Sym and Attributes and returns true, or
    // returns false when "<" starts none (Ch is then the character after it).
    bool ReadTag();
    // At "&": appends the entity's characters (UTF-8 in UTF-8 text, else
    // Windows-1252 bytes with '?' for what it cannot hold; the characters
    // read when it is none) to token, each at the position of the "&".
    void ReadEntity(TokenObj& token, bool skipComments);
    // At "<": skips the comments and declarations that start here.
    void CheckComment();
    // Everything up to the end tag named (lower case, with "</") and its
    // ">", or the end of the text; to is given each piece of the text
    // before it, line ends as CR LF.
    void ReadRawUpTo(std::string_view endTag, const std::function<void(std::string_view)>& to);
    // A page's encoding changed at a META: the text after it is read as
    // Utf8Text now says.
    virtual void EncodingChanged() {}

    // Blanks and line ends of a text run become BrkCh instead of a blank.
    bool NoBreakBlanks = false;
    // Inside SCRIPT "<!" starts no comment.
    bool ScriptFlag = false;
    // The text is UTF-8 (as written or decoded): entities become UTF-8 too,
    // so that one document holds one encoding.
    bool Utf8Text = false;
    // The main text read so far, as the parser reads it.
    std::string_view MainText() const { return std::string_view(buf_, end_); }

    // A command comment "<!--#command attributes-->": the host's include
    // handler (run on the main thread) may return text to read next.
    virtual bool HasIncludeHandler() const { return false; }
    virtual void IncludeHandler(const std::string& command, std::vector<std::string> params, std::string& text);

    TParseSource* Source() const { return source_; }

private:
    struct TPending {
        char C;
        int Pos;
    };
    void SetCh(char c);
    void ReadRaw(char& c, bool& fromMain);
    // Makes the next character of the main text readable, waiting for more
    // text when all was read; false at its end.
    bool FillMainText();
    void ChooseEncoding(std::string_view text);
    // At the ">" of a META tag: a page whose encoding nothing declared yet
    // reads the rest in the encoding the META names.
    void MetaRead();
    // Reads the main text from the next byte on in another encoding.
    void SwitchEncoding(const TPageEncoding& encoding);
    // Decodes the main text from the next byte on.
    void StartDecoding(const std::string& name);
    // The source's bytes that the main text read so far comes from.
    size_t MainBytesRead() const;
    // buf_ and end_ over the main text that has arrived (decoded or
    // repaired if need be).
    void TakeMainText();
    // The same once no more text follows.
    void EndMainText();
    void CheckCommentIf(bool skipComments)
    {
        if (skipComments)
            CheckComment();
    }
    void SkipComment();
    void ReadCommandComment();
    // Reads one attribute; false when none starts here.
    bool ReadAttribute(TAttribute& attribute, std::string& upperName);
    void ReadText();

    TParseSource* source_ = nullptr;
    bool page_ = false;
    bool encodingChosen_ = false;
    // A byte-order mark or a META has named the encoding.
    bool encodingDeclared_ = false;
    // A page in another encoding, or UTF-8 past an invalid sequence: buf_ is
    // its decoded text.
    std::unique_ptr<TPageDecoder> decoder_;
    size_t decodeFrom_ = 0;   // of the source's text: where decoding began
    size_t decodedBytes_ = 0; // of the source's text
    // UTF-8 read where it lies: the end of its valid part so far.
    size_t validUtf8End_ = 0;
    const char* buf_ = nullptr;
    size_t read_ = 0;
    size_t end_ = 0;
    bool eof_ = false;
    int lineEnd_ = 0; // 0 none, CR or LF: the kind of the last line end read
    std::string include_;
    size_t includePos_ = 0;
    bool includeActive_ = false;
    std::vector<TPending> pending_; // characters read ahead, last first
};

// Bound of every attribute's number. Layout adds and multiplies sizes, spaces
// and borders in int; a page may write any number of digits.
inline constexpr int MaxAttributeNumber = 32767;

// The integer of a value: optional sign and decimal digits, one final "%"
// ignored; 0 when it is no number. Clamped to +-MaxAttributeNumber.
int AttributeNumber(const std::string& text);

} // namespace morvel::htmlview
