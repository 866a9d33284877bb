/*
 * Reads RTF bytes into a QTextDocument. A byte loop splits the input into braces, control words,
 * escapes and plain bytes, and each token acts on the state of the innermost group, which
 * OpenGroup saves on a stack and CloseGroup restores. The group's destination decides where bytes
 * go. Text bytes gather undecoded, are turned into characters through the selected code page, and
 * are inserted with the group's character format whenever a word or brace may change that format.
 * Font and colour tables fill lookup maps, and picture data is gathered until its group closes.
 * ReadRtf runs the reader twice: first without a document, only to count paragraphs against the
 * limit, then into the document inside a single edit block.
 */
#include "components/widgets/rtf/rtf_reader.h"

#include "components/base/string_utils.h"
#include "components/widgets/rtf/rtf_code_page.h"
#include "components/widgets/rtf/rtf_control_words.h"
#include "components/widgets/rtf/rtf_picture.h"
#include "crypto/scope_exit.h"

#include <QColor>
#include <QFont>
#include <QLocale>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace morvel {

namespace {

constexpr std::string_view kSignature = "{\\rtf";
// 1440 twips make an inch, so at 96 pixels per inch a pixel is 15 twips: \li720 gives a 48-pixel
// left margin.
constexpr double kTwipsPerPixel = 15.0; // at 96 dots per inch
// Indents are clamped to plus or minus this many twips (22 × 1440).
constexpr int kMaxIndentTwips = 31680;  // 22 inches
constexpr int kDefaultHalfPoints = 24;
constexpr int kMinHalfPoints = 2;
// Half-points: \fs values are clamped to 2..3276, that is 1 to 1638 points.
constexpr int kMaxHalfPoints = 3276;
constexpr double kMaxPictureSide = 16384.0; // shown size in pixels
constexpr int kMaxPictureScale = 10000;     // percent
// ReadWord keeps at most one letter more than this, so an over-long name cannot match a table
// entry.
constexpr std::size_t kMaxWordLength = 32;
// \line inserts U+2028, which breaks the line inside the same block instead of starting a
// paragraph.
constexpr char16_t kLineSeparator = 0x2028;

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Characters that would break the document's structure or mean nothing in
// a paragraph: line ends and controls (paragraphs come from \par), and the
// markers the document keeps for frames and objects.
bool isShownCharacter(char32_t c)
{
    // Below 0x20 only the tab survives, so a byte 0x0B or an escaped \'0d is dropped.
    if (c < 0x20)
        return c == '\t';
    return c != 0xFDD0 && c != 0xFDD1 && c != 0xFFFC;
}

// Character formatting of a group; it is copied onto the stack when a group opens, so a closing
// brace undoes changes made inside it.
struct CharProps {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int font = -1;      // -1: the document's default font
    int halfPoints = 0; // 0: the pane's own size
    int color = -1;     // index into the colour table; -1: the pane's own
};

// Paragraph formatting in twips, turned into pixels by BlockFormat.
struct ParaProps {
    Qt::Alignment alignment = Qt::AlignLeft;
    int leftTwips = 0;
    int rightTwips = 0;
    int firstTwips = 0;
};

// Where the current group's content goes: shown text, nowhere, the font table, the colour table or
// picture data.
enum class Dest : std::uint8_t { Text, Skip, FontTable, ColorTable, Picture };

struct GroupState {
    CharProps chars;
    ParaProps para;
    Dest dest = Dest::Text;
    int unicodeSkip = 1;
};

// The \pict group being read: its type, the bytes gathered so far and the words that set its shown
// size.
struct Picture {
    RtfPictureType type = RtfPictureType::None;
    QByteArray data;
    // -1 when no hex digit waits for its partner.
    int highNibble = -1;
    // Set once the data would pass maxPictureBytes; the data is then dropped and later bytes are
    // ignored.
    bool tooLarge = false;
    int goalWidth = 0; // twips
    int goalHeight = 0;
    int scaleX = 100; // percent
    int scaleY = 100;
};

// Holds all state of one pass over the input; ReadRtf builds one reader per pass.
class RtfReader {
public:
    // Without a document it only counts the paragraphs, and stops past the
    // limit.
    RtfReader(std::string_view input, QTextDocument* document, const RtfLimits& limits)
        : in_(input), document_(document), cursor_(document ? QTextCursor(document) : QTextCursor()),
          counting_(document == nullptr), limits_(limits)
    {}

    void Read();
    std::int64_t Paragraphs() const { return paragraphs_; }

private:
    // Tokens.
    void ReadControl();
    void ReadWord();
    void ReadHexByte();
    void Symbol(char c);
    void Word(std::string_view name, bool hasParam, int param);
    void OpenGroup();
    void CloseGroup();
    void Character(char c);

    // What the tokens do.
    void Dispatch(const RtfControlWord& word, bool hasParam, int param);
    void Destination(RtfAction action);
    void Byte(unsigned char b);
    void Unicode(int code);
    void AppendChar(char16_t c);
    void Binary(int count);
    // True inside groups beyond the depth limit or in a skipped destination; text, bytes and
    // appended characters are then dropped.
    bool Skipping() const { return overflow_ > 0 || state_.dest == Dest::Skip; }

    // The document.
    void DecodePending();
    void FlushText();
    void EndParagraph();
    void EndDocument();
    void SetBlockFormat();
    void CommitFont();
    void CommitColor();
    void PictureNibble(char c);
    void AppendPictureBytes(std::string_view bytes);
    void FinishPicture();
    QTextCharFormat CharFormat() const;
    QTextBlockFormat BlockFormat() const;

    std::string_view in_;
    std::size_t pos_ = 0;
    bool done_ = false;

    QTextDocument* document_;
    QTextCursor cursor_;
    bool counting_;
    // Empty until the first paragraph ends, so SetBlockFormat's first comparison always sets the
    // format.
    std::optional<QTextBlockFormat> blockFormat_; // that of the paragraph being read
    std::int64_t paragraphs_ = 1;                 // the text begins one
    RtfLimits limits_;
    RtfCodePage codePage_;

    GroupState state_;
    // Saved states of the enclosing groups; its size is the current depth, checked against
    // maxGroupDepth.
    std::vector<GroupState> stack_;
    std::int64_t overflow_ = 0; // groups opened beyond the depth limit
    bool ignorable_ = false;    // \* seen; the next word decides
    std::int64_t skipFallback_ = 0;

    // 8-bit text not yet decoded. It is kept as bytes so that a double-byte character written as
    // two escapes, e.g. \'82\'a0, decodes whole.
    std::string pendingBytes_;
    // Decoded text not yet inserted; in the font table it holds the name being read.
    QString pendingText_;

    // Font number to family name, filled from the font table; a number given twice keeps the later
    // name.
    std::map<int, QString> fonts_;
    // Number of the font table entry being read; CommitFont stores its name under it.
    int fontNumber_ = 0;
    int defaultFont_ = 0;

    // Colour table in order of entries, indexed by \cf; an invalid QColor stands for the automatic
    // entry.
    std::vector<QColor> colors_;
    int red_ = 0;
    int green_ = 0;
    int blue_ = 0;
    // Whether the entry being read gave any component, which tells a black entry from an automatic
    // one.
    bool colorSet_ = false;

    Picture picture_;
    int pictureCount_ = 0;
    // Pixels of all pictures decoded so far, held against maxDocumentPicturePixels.
    std::int64_t picturePixels_ = 0;
};

// Feeds each byte to the handler for its kind; handlers that read further, such as those for
// control words, move pos_ themselves.
void RtfReader::Read()
{
    while (pos_ < in_.size() && !done_) {
        const char c = in_[pos_++];
        switch (c) {
        case '{':
            OpenGroup();
            break;
        case '}':
            CloseGroup();
            break;
        case '\\':
            ReadControl();
            break;
        case '\r':
        case '\n':
            break; // the file's own line ends carry no meaning
        default:
            Character(c);
            break;
        }
    }
    // A cut-off document: close what is still open, outermost last.
    overflow_ = 0;
    while (!done_)
        CloseGroup();
}

void RtfReader::ReadControl()
{
    // A backslash as the last byte of the input is dropped.
    if (pos_ >= in_.size())
        return;
    const char c = in_[pos_];
    if (isLetter(c)) {
        ReadWord();
        return;
    }
    ++pos_;
    // A non-letter after the backslash is a one-character control symbol; \' takes up to two hex
    // digits.
    if (c == '\'')
        ReadHexByte();
    else
        Symbol(c);
}

void RtfReader::ReadWord()
{
    const std::size_t start = pos_;
    while (pos_ < in_.size() && isLetter(in_[pos_]))
        ++pos_;
    // Longer names are no RTF words; the cut one then matches nothing.
    const std::string_view name = in_.substr(start, std::min(pos_ - start, kMaxWordLength + 1));

    bool hasParam = false;
    int param = 0;
    // A '-' counts only when a digit follows; in \li- the minus is left in place and read as text.
    const bool negative = pos_ < in_.size() && in_[pos_] == '-';
    std::size_t p = pos_ + (negative ? 1 : 0);
    if (p < in_.size() && isDigit(in_[p])) {
        // The value saturates, so a run of digits of any length cannot overflow.
        constexpr std::int64_t kCap = std::int64_t{std::numeric_limits<int>::max()} + 1;
        std::int64_t value = 0;
        while (p < in_.size() && isDigit(in_[p]))
            value = std::min(value * 10 + (in_[p++] - '0'), kCap);
        pos_ = p;
        hasParam = true;
        param = static_cast<int>(std::clamp<std::int64_t>(negative ? -value : value, std::numeric_limits<int>::min(),
                                                          std::numeric_limits<int>::max()));
    }
    // One space ends the word and belongs to it; a second space is text.
    if (pos_ < in_.size() && in_[pos_] == ' ')
        ++pos_;
    Word(name, hasParam, param);
}

void RtfReader::ReadHexByte()
{
    int value = 0;
    int digits = 0;
    // At most two hex digits are read; \'4 followed by a non-hex byte reads one digit and is then
    // dropped below.
    while (digits < 2 && pos_ < in_.size() && HexDigitValue(in_[pos_]) >= 0) {
        value = value * 16 + HexDigitValue(in_[pos_++]);
        ++digits;
    }
    ignorable_ = false;
    if (skipFallback_ > 0) {
        --skipFallback_;
        return;
    }
    // A cut-off escape stands for nothing.
    if (digits == 2)
        Byte(static_cast<unsigned char>(value));
}

void RtfReader::Symbol(char c)
{
    // \* only marks the next control word; any other token clears the mark.
    if (c == '*') {
        ignorable_ = true;
        return;
    }
    ignorable_ = false;
    if (skipFallback_ > 0) {
        --skipFallback_;
        return;
    }
    switch (c) {
    case '\\':
    case '{':
    case '}':
        // Escaped braces and backslash are literal bytes and go through Byte, so they join the
        // text run in order.
        Byte(static_cast<unsigned char>(c));
        break;
    case '~':
        AppendChar(0x00A0);
        break;
    case '_':
        AppendChar(0x2011);
        break;
    case '\r':
    case '\n':
        // A backslash before a line end of the file means the same as \par.
        if (!Skipping() && state_.dest == Dest::Text)
            EndParagraph();
        break;
    default:
        break; // optional hyphens and index marks show nothing
    }
}

void RtfReader::Word(std::string_view name, bool hasParam, int param)
{
    // The mark is taken and cleared here, so it applies to this word alone.
    const bool ignorable = std::exchange(ignorable_, false);
    const RtfControlWord* word = FindRtfControlWord(name);
    // Binary data is never read as text, in whatever group it stands.
    if (word != nullptr && word->action == RtfAction::Binary) {
        // \bin must consume its bytes even when skipped or beyond the depth limit, or they would
        // be read as RTF.
        Binary(hasParam ? param : 0);
        return;
    }
    if (overflow_ > 0)
        return;
    if (skipFallback_ > 0) {
        --skipFallback_;
        return;
    }
    if (word == nullptr) {
        // An unknown word after \* skips the rest of its group; without \* the word is ignored and
        // the group's text still shows.
        if (ignorable && state_.dest != Dest::Skip) {
            FlushText();
            state_.dest = Dest::Skip;
        }
        return;
    }
    switch (word->action) {
    case RtfAction::DestSkip:
    case RtfAction::DestFontTable:
    case RtfAction::DestColorTable:
    case RtfAction::DestPicture:
    case RtfAction::DestTransparent:
        Destination(word->action);
        return;
    default:
        break;
    }
    if (state_.dest == Dest::Skip)
        return;
    // Flushing first lets the text read so far keep the format in force before this word changes
    // it.
    FlushText();
    // A known formatting word after \* is not acted on, and its group is skipped too.
    if (ignorable) {
        state_.dest = Dest::Skip;
        return;
    }
    Dispatch(*word, hasParam, param);
}

void RtfReader::Destination(RtfAction action)
{
    // A destination inside a skipped group stays skipped.
    if (state_.dest == Dest::Skip)
        return;
    FlushText();
    // Leaving a font table for a nested destination stores the name read so far.
    if (state_.dest == Dest::FontTable)
        CommitFont();
    switch (action) {
    case RtfAction::DestSkip:
        state_.dest = Dest::Skip;
        break;
    case RtfAction::DestFontTable:
        state_.dest = Dest::FontTable;
        break;
    case RtfAction::DestColorTable:
        state_.dest = Dest::ColorTable;
        // A second colour table replaces the first rather than adding to it.
        colors_.clear();
        red_ = green_ = blue_ = 0;
        colorSet_ = false;
        break;
    case RtfAction::DestPicture:
        // A picture inside a picture has no place to go.
        state_.dest = state_.dest == Dest::Picture ? Dest::Skip : Dest::Picture;
        picture_ = Picture{};
        break;
    default:
        break;
    }
}

void RtfReader::Dispatch(const RtfControlWord& word, bool hasParam, int param)
{
    CharProps& chars = state_.chars;
    ParaProps& para = state_.para;
    // A toggle is on without a parameter or with a non-zero one: \b turns bold on, \b0 turns it
    // off.
    const bool on = !hasParam || param != 0;
    const bool inText = state_.dest == Dest::Text;
    const bool inPicture = state_.dest == Dest::Picture;
    const auto indent = [param] { return std::clamp(param, -kMaxIndentTwips, kMaxIndentTwips); };
    switch (word.action) {
    case RtfAction::Bold:
        chars.bold = on;
        break;
    case RtfAction::Italic:
        chars.italic = on;
        break;
    case RtfAction::Underline:
        chars.underline = on;
        break;
    case RtfAction::UnderlineNone:
        chars.underline = false;
        break;
    case RtfAction::Strike:
        chars.strike = on;
        break;
    case RtfAction::Font:
        // Inside the font table \f starts a new entry. In {\f0 Arial;}{\f1 Times;} the pending
        // name is stored before the number changes, so no name is filed under the next number.
        if (state_.dest == Dest::FontTable) {
            CommitFont();
            fontNumber_ = param;
        } else {
            chars.font = param;
        }
        break;
    case RtfAction::FontSize:
        // \fs alone means 12 points; \fs0 or a negative value leaves the size as it was.
        if (!hasParam)
            chars.halfPoints = kDefaultHalfPoints;
        else if (param > 0)
            chars.halfPoints = std::clamp(param, kMinHalfPoints, kMaxHalfPoints);
        break;
    case RtfAction::Color:
        // A negative index becomes 0, the first table entry.
        chars.color = std::max(param, 0);
        break;
    case RtfAction::Plain:
        chars = CharProps{};
        break;
    case RtfAction::AlignLeft:
        para.alignment = Qt::AlignLeft;
        break;
    case RtfAction::AlignCenter:
        para.alignment = Qt::AlignHCenter;
        break;
    case RtfAction::AlignRight:
        para.alignment = Qt::AlignRight;
        break;
    case RtfAction::AlignJustify:
        para.alignment = Qt::AlignJustify;
        break;
    case RtfAction::LeftIndent:
        para.leftTwips = indent();
        break;
    case RtfAction::RightIndent:
        para.rightTwips = indent();
        break;
    case RtfAction::FirstIndent:
        para.firstTwips = indent();
        break;
    case RtfAction::ParagraphDefaults:
        para = ParaProps{};
        break;
    case RtfAction::Paragraph:
        // \par counts and breaks only in shown text; in a table or picture it does nothing.
        if (inText)
            EndParagraph();
        break;
    case RtfAction::LineBreak:
        AppendChar(kLineSeparator);
        break;
    case RtfAction::Tab:
        AppendChar(u'\t');
        break;
    case RtfAction::Symbol:
        AppendChar(static_cast<char16_t>(word.value));
        break;
    case RtfAction::Unicode:
        Unicode(param);
        break;
    case RtfAction::UnicodeSkip:
        state_.unicodeSkip = std::max(param, 0);
        break;
    case RtfAction::CodePage:
        // \ansicpg without a number keeps the page in force.
        if (hasParam)
            codePage_.Select(param);
        break;
    case RtfAction::Ansi:
        codePage_.Select(RtfCodePage::kWindows1252);
        break;
    case RtfAction::DefaultFont:
        defaultFont_ = param;
        break;
    case RtfAction::Red:
    case RtfAction::Green:
    case RtfAction::Blue:
        // Components count only inside the colour table and are clamped to 0..255.
        if (state_.dest == Dest::ColorTable) {
            const int value = std::clamp(param, 0, 255);
            (word.action == RtfAction::Red ? red_ : word.action == RtfAction::Green ? green_ : blue_) = value;
            colorSet_ = true;
        }
        break;
    case RtfAction::PictPng:
        if (inPicture)
            picture_.type = RtfPictureType::Png;
        break;
    case RtfAction::PictJpeg:
        if (inPicture)
            picture_.type = RtfPictureType::Jpeg;
        break;
    case RtfAction::PictOther:
        if (inPicture)
            picture_.type = RtfPictureType::Other;
        break;
    case RtfAction::PictGoalWidth:
        if (inPicture)
            picture_.goalWidth = std::max(param, 0);
        break;
    case RtfAction::PictGoalHeight:
        if (inPicture)
            picture_.goalHeight = std::max(param, 0);
        break;
    case RtfAction::PictScaleX:
        // Scales are clamped to 1..10000 percent, so \picscalex0 becomes 1.
        if (inPicture)
            picture_.scaleX = std::clamp(param, 1, kMaxPictureScale);
        break;
    case RtfAction::PictScaleY:
        if (inPicture)
            picture_.scaleY = std::clamp(param, 1, kMaxPictureScale);
        break;
    default:
        break; // the stored pixel size is read from the data itself
    }
}

void RtfReader::OpenGroup()
{
    ignorable_ = false;
    skipFallback_ = 0;
    // Past maxGroupDepth a group is only counted in overflow_, and its whole content is ignored
    // until its brace closes; the limit is at least 1, so the document group always opens.
    if (overflow_ > 0 || stack_.size() >= static_cast<std::size_t>(std::max(limits_.maxGroupDepth, 1))) {
        ++overflow_;
        return;
    }
    // Text before the brace goes out with the outer group's format before that state is saved.
    FlushText();
    stack_.push_back(state_);
}

void RtfReader::CloseGroup()
{
    ignorable_ = false;
    skipFallback_ = 0;
    if (overflow_ > 0) {
        --overflow_;
        return;
    }
    // With no group open, a '}' ends reading.
    if (stack_.empty()) {
        done_ = true;
        return;
    }
    FlushText();
    // The last font entry may lack its ';', so the group's end stores it.
    if (state_.dest == Dest::FontTable)
        CommitFont();
    if (stack_.size() == 1) {
        // The document's own group: what follows it is no part of it.
        EndDocument();
        done_ = true;
        return;
    }
    // A picture ends when its \pict group closes, not when a group nested inside it does, such as
    // {\*\blipuid ...} within \pict.
    const Dest closed = state_.dest;
    state_ = stack_.back();
    stack_.pop_back();
    if (closed == Dest::Picture && state_.dest != Dest::Picture)
        FinishPicture();
}

void RtfReader::Character(char c)
{
    ignorable_ = false;
    if (skipFallback_ > 0) {
        --skipFallback_;
        return;
    }
    // Within \pict, plain bytes are hex digits of the data; in a group past the depth limit they
    // go to Byte, which drops them.
    if (overflow_ == 0 && state_.dest == Dest::Picture)
        PictureNibble(c);
    else
        Byte(static_cast<unsigned char>(c));
}

void RtfReader::Byte(unsigned char b)
{
    if (Skipping())
        return;
    switch (state_.dest) {
    case Dest::Text:
        pendingBytes_.push_back(static_cast<char>(b));
        break;
    case Dest::FontTable:
        // In the font table ';' ends an entry; other bytes build the name.
        if (b == ';')
            CommitFont();
        else
            pendingBytes_.push_back(static_cast<char>(b));
        break;
    case Dest::ColorTable:
        // In the colour table only ';' matters; the components come from \red, \green and \blue.
        if (b == ';')
            CommitColor();
        break;
    // Escaped bytes such as \'hh inside \pict are not picture data.
    default:
        break;
    }
}

void RtfReader::Unicode(int code)
{
    skipFallback_ = state_.unicodeSkip;
    std::int64_t value = code;
    if (value < 0)
        value += 0x10000; // written as a signed 16-bit number
    if (value < 0 || value > 0x10FFFF)
        return;
    if (value <= 0xFFFF) {
        AppendChar(static_cast<char16_t>(value));
    } else {
        const char32_t c = static_cast<char32_t>(value);
        AppendChar(QChar::highSurrogate(c));
        AppendChar(QChar::lowSurrogate(c));
    }
}

void RtfReader::AppendChar(char16_t c)
{
    if (Skipping() || (state_.dest != Dest::Text && state_.dest != Dest::FontTable))
        return;
    // Bytes read before this character are decoded first, which keeps the order of the text.
    DecodePending();
    pendingText_.append(QChar(c));
}

void RtfReader::Binary(int count)
{
    // A negative or missing count reads nothing, and the count is cut to what input is left.
    const std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(std::max(count, 0)), in_.size() - pos_);
    const std::string_view data = in_.substr(pos_, length);
    pos_ += length;
    const bool fallback = skipFallback_ > 0;
    if (fallback)
        --skipFallback_;
    // The bytes count as one fallback token; they are kept only as picture data, as raw bytes with
    // no hex decoding.
    if (!fallback && !Skipping() && state_.dest == Dest::Picture)
        AppendPictureBytes(data);
}

void RtfReader::DecodePending()
{
    if (!pendingBytes_.empty()) {
        // The whole run goes through the code page at once, so a lead byte and trail byte gathered
        // together decode as one character.
        pendingText_ += codePage_.Decode(pendingBytes_);
        pendingBytes_.clear();
    }
}

void RtfReader::FlushText()
{
    // Only the text of the document goes out here; a font's name runs across
    // control words and groups until its ';' or the end of its entry.
    if (state_.dest != Dest::Text || overflow_ > 0)
        return;
    // The counting pass inserts nothing; the pending text is dropped so it does not grow over the
    // whole input.
    if (counting_) {
        pendingBytes_.clear();
        pendingText_.clear();
        return;
    }
    DecodePending();
    QString shown;
    shown.reserve(pendingText_.size());
    for (const QChar c : std::as_const(pendingText_))
        if (isShownCharacter(c.unicode()))
            shown.append(c);
    if (!shown.isEmpty())
        cursor_.insertText(shown, CharFormat());
    pendingText_.clear();
}

void RtfReader::EndParagraph()
{
    FlushText();
    ++paragraphs_;
    if (counting_) {
        // Past the limit the counting pass stops; Paragraphs then exceeds maxParagraphs and
        // ReadRtf refuses the document.
        done_ = paragraphs_ > limits_.maxParagraphs;
        return;
    }
    // The finished block takes the paragraph properties in force at its \par, and insertBlock
    // hands the same format to the next block.
    SetBlockFormat();
    cursor_.insertBlock(*blockFormat_, CharFormat());
}

void RtfReader::EndDocument()
{
    FlushText();
    if (counting_)
        return;
    // The last paragraph has no \par of its own, so its format is set from the state at the
    // document's closing brace.
    SetBlockFormat();
}

void RtfReader::SetBlockFormat()
{
    // Most paragraphs keep the format of the one before: setting it again
    // would cost the toolkit a search for the block.
    const QTextBlockFormat format = BlockFormat();
    // blockFormat_ is empty before the first call, so the first paragraph's format is always set.
    if (blockFormat_ != format) {
        cursor_.setBlockFormat(format);
        blockFormat_ = format;
    }
}

void RtfReader::CommitFont()
{
    DecodePending();
    // Spaces around the name are cut; an empty name does not replace an earlier one.
    const QString name = pendingText_.trimmed();
    if (!name.isEmpty())
        fonts_[fontNumber_] = name;
    pendingText_.clear();
}

void RtfReader::CommitColor()
{
    // An entry without components is the automatic colour.
    colors_.push_back(colorSet_ ? QColor(red_, green_, blue_) : QColor());
    // The components are reset, so \red255;; gives red and then an automatic entry.
    red_ = green_ = blue_ = 0;
    colorSet_ = false;
}

void RtfReader::PictureNibble(char c)
{
    const int value = HexDigitValue(c);
    // Spaces, line ends and other non-hex bytes in the data are passed over.
    if (value < 0 || picture_.tooLarge)
        return;
    if (picture_.highNibble < 0) {
        picture_.highNibble = value;
        return;
    }
    // Two digits form one byte, high digit first: "8f" gives 0x8F; a lone last digit is dropped.
    const char byte = static_cast<char>(picture_.highNibble * 16 + value);
    picture_.highNibble = -1;
    AppendPictureBytes(std::string_view(&byte, 1));
}

void RtfReader::AppendPictureBytes(std::string_view bytes)
{
    // The counting pass keeps no picture data.
    if (picture_.tooLarge || counting_)
        return;
    // Checked in 64 bits before appending, so the limit holds for hex and \bin data alike; once it
    // is passed, the data is freed.
    if (static_cast<std::int64_t>(picture_.data.size()) + static_cast<std::int64_t>(bytes.size()) >
        limits_.maxPictureBytes) {
        picture_.tooLarge = true;
        picture_.data = QByteArray();
        return;
    }
    picture_.data.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

void RtfReader::FinishPicture()
{
    // picture_ is reset whatever happens next, ready for the next \pict.
    Picture picture = std::exchange(picture_, Picture{});
    // A picture that closes into a skipped or table group is not shown.
    if (picture.tooLarge || state_.dest != Dest::Text || counting_)
        return;
    // The limit per picture, cut to what the document's total leaves: with 4M per picture, 10M in
    // all and 8M used, the budget is 2M.
    const std::int64_t budget = std::min(limits_.maxPicturePixels, limits_.maxDocumentPicturePixels - picturePixels_);
    if (budget <= 0)
        return;
    const QImage image = DecodeRtfPicture(picture.data, picture.type, budget);
    if (image.isNull())
        return;
    // Counted by the decoded size, which DecodeRtfPicture keeps within the budget.
    picturePixels_ += static_cast<std::int64_t>(image.width()) * image.height();

    // The goal size is in twips; without one the picture shows at its own size.
    const auto shownSize = [](int goalTwips, int pixels, int scale) {
        const double base = goalTwips > 0 ? goalTwips / kTwipsPerPixel : pixels;
        return std::clamp(base * scale / 100.0, 1.0, kMaxPictureSide);
    };
    // The counter makes each resource name unique within this load.
    const QString name = QStringLiteral("rtf-picture:%1").arg(++pictureCount_);
    document_->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(shownSize(picture.goalWidth, image.width(), picture.scaleX));
    format.setHeight(shownSize(picture.goalHeight, image.height(), picture.scaleY));
    cursor_.insertImage(format);
}

QTextCharFormat RtfReader::CharFormat() const
{
    const CharProps& chars = state_.chars;
    QTextCharFormat format;
    format.setFontWeight(chars.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(chars.italic);
    format.setFontUnderline(chars.underline);
    format.setFontStrikeOut(chars.strike);
    // A group without \f uses \deff; a number missing from the table sets no family, leaving the
    // pane's own.
    const auto font = fonts_.find(chars.font >= 0 ? chars.font : defaultFont_);
    if (font != fonts_.end())
        format.setFontFamilies(QStringList{font->second});
    // Half-points to points: \fs21 gives 10.5 points.
    if (chars.halfPoints > 0)
        format.setFontPointSize(chars.halfPoints / 2.0);
    // An index past the end of the table, or one pointing at an automatic entry, sets no colour.
    if (chars.color >= 0 && static_cast<std::size_t>(chars.color) < colors_.size() && colors_[chars.color].isValid())
        format.setForeground(colors_[chars.color]);
    return format;
}

QTextBlockFormat RtfReader::BlockFormat() const
{
    const ParaProps& para = state_.para;
    QTextBlockFormat format;
    format.setAlignment(para.alignment);
    // For example, \li1440 gives 96 pixels, and \fi-360 a hanging first line of -24.
    format.setLeftMargin(para.leftTwips / kTwipsPerPixel);
    format.setRightMargin(para.rightTwips / kTwipsPerPixel);
    format.setTextIndent(para.firstTwips / kTwipsPerPixel);
    return format;
}

} // namespace

bool IsRtf(std::string_view bytes)
{
    // Only the first five bytes matter: "{\rtf1\ansi" passes, but a leading space or byte-order
    // mark does not.
    return bytes.substr(0, kSignature.size()) == kSignature;
}

bool ReadRtf(std::string_view rtf, QTextDocument& document, const RtfLimits& limits, QString* refusal)
{
    // Not RTF: the document is left untouched and false is returned.
    if (!IsRtf(rtf))
        return false;
    // Counted before the document takes any: reading its text is quick, the
    // toolkit's own insertion of paragraphs is not.
    RtfReader counter(rtf, nullptr, limits);
    counter.Read();
    // The counting reader stops soon after the limit, so its count is past it only when the
    // document is too long.
    const bool tooLong = counter.Paragraphs() > limits.maxParagraphs;
    if (refusal)
        *refusal = tooLong ? QStringLiteral("This RTF document has more than %1 paragraphs: too many to show.")
                                 .arg(QLocale(QLocale::English).toString(static_cast<qlonglong>(limits.maxParagraphs)))
                           : QString();
    // The load is no step the user could undo, and a second copy of a large
    // document would double its memory.
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    // Cleared even when refused: the caller gets true, an empty document and the refusal text.
    document.clear();
    // One edit block: the layout follows once, not after every paragraph.
    QTextCursor batch(&document);
    batch.beginEditBlock();
    // The lambda ends the edit block and restores the undo setting saved above.
    const TScopeExit endBatch([&batch, &document, undo] {
        batch.endEditBlock();
        document.setUndoRedoEnabled(undo);
    });
    if (!tooLong)
        RtfReader(rtf, &document, limits).Read();
    return true;
}

} // namespace morvel
