/*
 * Decodes gbk, gb18030, Big5, EUC-KR and Shift_JIS bytes into UTF-8 through byte-at-a-time state
 * machines. Each machine holds the bytes of an unfinished sequence between batches, is Idle when
 * it holds none, and writes through an output pointer it moves on. On Finish, a leftover lead
 * becomes one U+FFFD. TMachineDecoder wraps a machine as a TByteDecoder: it makes room with
 * GrowWiped, copies ASCII runs straight across while the machine is idle, feeds every other byte
 * to Step, and cuts the text back to what was written.
 */
#include "htmlview/parse/double_byte_decoders.h"

#include "components/base/utf8.h"
#include "htmlview/base/wiped_text.h"
#include "htmlview/parse/double_byte_indexes.h"

#include <string.h>

#include <cstdint>
#include <vector>

namespace morvel::htmlview {

namespace {

constexpr char32_t ReplacementChar = 0xFFFD;

bool IsAscii(uint8_t byte)
{
    return byte < 0x80;
}

// The UTF-8 of a code point, written where out points (room is made before).
inline void Put(char*& out, char32_t code)
{
    // PutUtf8 returns the position past what it wrote, so the caller's pointer moves on by one to
    // four bytes.
    out = PutUtf8(out, code);
}

bool InRange(uint8_t byte, uint8_t first, uint8_t last)
{
    return byte >= first && byte <= last;
}

// The standard's gb18030 decoder; GBK pages are read with it too.
class TGb18030 {
public:
    // The index is held by reference to DoubleByteIndex's vector, not copied.
    TGb18030() : index_(DoubleByteIndex(EDoubleByteIndex::Gb18030)) {}
    // Only first_ is asked: second_ and third_ are set only while a lead is held.
    bool Idle() const { return first_ == 0; }
    void Step(uint8_t byte, char*& out)
    {
        if (third_ != 0) {
            // A four-byte sequence is lead, digit, 0x81-0xFE byte, digit. A non-digit fourth byte
            // gives U+FFFD, and the second, third and this byte are read again from idle: the
            // digit comes out as ASCII and the third byte starts a new lead.
            if (!InRange(byte, 0x30, 0x39)) {
                const uint8_t again[] = {second_, third_, byte};
                Reset();
                Put(out, ReplacementChar);
                for (const uint8_t b : again)
                    Step(b, out);
                return;
            }
            // Example: 0x90 0x30 0x81 0x30 gives ((15*10+0)*126+0)*10+0 = 189000, which
            // RangesCodePoint maps to U+10000.
            const uint32_t pointer =
                (((uint32_t(first_) - 0x81) * 10 + second_ - 0x30) * 126 + third_ - 0x81) * 10 + byte - 0x30;
            Reset();
            const char32_t code = RangesCodePoint(pointer);
            Put(out, code != 0 ? code : ReplacementChar);
            return;
        }
        if (second_ != 0) {
            if (InRange(byte, 0x81, 0xFE)) {
                third_ = byte;
                return;
            }
            // A bad third byte gives U+FFFD, then the digit and this byte are read again.
            const uint8_t again[] = {second_, byte};
            Reset();
            Put(out, ReplacementChar);
            for (const uint8_t b : again)
                Step(b, out);
            return;
        }
        if (first_ != 0) {
            if (InRange(byte, 0x30, 0x39)) {
                second_ = byte;
                return;
            }
            // The lead is cleared before the lookup, so any outcome leaves the machine idle.
            const uint8_t lead = first_;
            first_ = 0;
            char32_t code = 0;
            // Each lead has 190 pointers: trails 0x40-0x7E give 0-62 and 0x80-0xFE give 63-189,
            // with 0x7F skipped.
            if (InRange(byte, 0x40, 0x7E) || InRange(byte, 0x80, 0xFE))
                code = index_[size_t(lead - 0x81) * 190 + byte - (byte < 0x7F ? 0x40 : 0x41)];
            if (code != 0) {
                Put(out, code);
                return;
            }
            // An unmapped pair still yields an ASCII trail as its own character, so that byte is
            // not swallowed.
            Put(out, ReplacementChar);
            if (IsAscii(byte))
                *out++ = char(byte);
            return;
        }
        // From idle, 0x80 alone is U+20AC, 0xFF is U+FFFD, and 0x81-0xFE is held as a lead.
        if (IsAscii(byte))
            *out++ = char(byte);
        else if (byte == 0x80)
            Put(out, 0x20AC);
        else if (byte != 0xFF)
            first_ = byte;
        else
            Put(out, ReplacementChar);
    }
    void Finish(char*& out)
    {
        // A cut-off sequence of any length gives a single U+FFFD.
        if (first_ == 0)
            return;
        Reset();
        Put(out, ReplacementChar);
    }

private:
    static char32_t RangesCodePoint(uint32_t pointer)
    {
        // Pointers from 189000 to 1237575 map linearly onto U+10000 to U+10FFFF. Any other pointer
        // gives 0, which Step turns into U+FFFD.
        if (pointer < Gb18030RangesEnd)
            return Gb18030RangesCodePoint(pointer);
        if (pointer >= 189000 && pointer <= 1237575)
            return 0x10000 + pointer - 189000;
        return 0;
    }
    void Reset() { first_ = second_ = third_ = 0; }

    const std::vector<char32_t>& index_;
    uint8_t first_ = 0;
    uint8_t second_ = 0;
    uint8_t third_ = 0;
};

// A lead byte and one trail byte: Big5, EUC-KR and Shift_JIS.
class TLeadTrail {
public:
    bool Idle() const { return lead_ == 0; }
    void Finish(char*& out)
    {
        if (lead_ == 0)
            return;
        lead_ = 0;
        Put(out, ReplacementChar);
    }

protected:
    // The trail byte made no character.
    static void Invalid(uint8_t trail, char*& out)
    {
        // An ASCII trail follows the U+FFFD, so a byte after a broken lead still appears.
        Put(out, ReplacementChar);
        if (IsAscii(trail))
            *out++ = char(trail);
    }
    // What a pair's index gave: its character, or none (0).
    static void Decoded(char32_t code, uint8_t trail, char*& out)
    {
        if (code == 0)
            return Invalid(trail, out);
        Put(out, code);
    }
    // A byte outside a pair where leads run from 0x81 to 0xFE.
    void Single(uint8_t byte, char*& out)
    {
        // Leads run 0x81-0xFE, so 0x80 and 0xFF alone are U+FFFD.
        if (IsAscii(byte))
            *out++ = char(byte);
        else if (InRange(byte, 0x81, 0xFE))
            lead_ = byte;
        else
            Put(out, ReplacementChar);
    }
    static char32_t At(const std::vector<char32_t>& index, size_t pointer)
    {
        // A pointer past the index's end counts as no character, like a 0 entry.
        return pointer < index.size() ? index[pointer] : 0;
    }

    uint8_t lead_ = 0;
};

class TBig5 : public TLeadTrail {
public:
    TBig5() : index_(DoubleByteIndex(EDoubleByteIndex::Big5)) {}
    void Step(uint8_t byte, char*& out)
    {
        if (lead_ != 0) {
            const uint8_t lead = lead_;
            // The lead is cleared first, so an invalid trail leaves the machine idle.
            lead_ = 0;
            if (!InRange(byte, 0x40, 0x7E) && !InRange(byte, 0xA1, 0xFE))
                return Invalid(byte, out);
            // Each lead has 157 pointers: trails 0x40-0x7E give 0-62 and 0xA1-0xFE give 63-156.
            // For example, 0x88 0x62 is 7*157+34 = 1133.
            const size_t pointer = size_t(lead - 0x81) * 157 + byte - (byte < 0x7F ? 0x40 : 0x62);
            // Four pointers are a letter and a combining mark.
            switch (pointer) {
            case 1133:
                return Pair(0x00CA, 0x0304, out);
            case 1135:
                return Pair(0x00CA, 0x030C, out);
            case 1164:
                return Pair(0x00EA, 0x0304, out);
            case 1166:
                return Pair(0x00EA, 0x030C, out);
            }
            return Decoded(At(index_, pointer), byte, out);
        }
        Single(byte, out);
    }

private:
    static void Pair(char32_t letter, char32_t mark, char*& out)
    {
        Put(out, letter);
        Put(out, mark);
    }

    const std::vector<char32_t>& index_;
};

class TEucKr : public TLeadTrail {
public:
    TEucKr() : index_(DoubleByteIndex(EDoubleByteIndex::EucKr)) {}
    void Step(uint8_t byte, char*& out)
    {
        if (lead_ != 0) {
            const uint8_t lead = lead_;
            lead_ = 0;
            // Each lead has 190 pointers from trails 0x41-0xFE. Any other trail gives 0, and so
            // U+FFFD.
            return Decoded(InRange(byte, 0x41, 0xFE) ? At(index_, size_t(lead - 0x81) * 190 + byte - 0x41) : 0, byte,
                           out);
        }
        Single(byte, out);
    }

private:
    const std::vector<char32_t>& index_;
};

class TShiftJis : public TLeadTrail {
public:
    TShiftJis() : index_(DoubleByteIndex(EDoubleByteIndex::Jis0208)) {}
    void Step(uint8_t byte, char*& out)
    {
        if (lead_ != 0) {
            const uint8_t lead = lead_;
            lead_ = 0;
            if (!InRange(byte, 0x40, 0x7E) && !InRange(byte, 0x80, 0xFC))
                return Invalid(byte, out);
            // Leads 0x81-0x9F count 0-30 and 0xE0-0xFC count 31-59. Each has 188 pointers from
            // trails 0x40-0x7E and 0x80-0xFC.
            const size_t pointer =
                size_t(lead - (lead < 0xA0 ? 0x81 : 0xC1)) * 188 + byte - (byte < 0x7F ? 0x40 : 0x41);
            // The user-defined area: private use.
            if (pointer >= 8836 && pointer <= 10715) {
                // Example: 0xF0 0x40 is 47*188 = 8836, giving U+E000. The area ends at pointer
                // 10715, which is U+E757.
                Put(out, char32_t(0xE000 - 8836 + pointer));
                return;
            }
            return Decoded(At(index_, pointer), byte, out);
        }
        // Alone, ASCII and 0x80 stand for themselves, and 0xA1-0xDF map onto U+FF61-U+FF9F.
        if (IsAscii(byte) || byte == 0x80)
            Put(out, byte);
        else if (InRange(byte, 0xA1, 0xDF))
            Put(out, 0xFF61 - 0xA1 + char32_t(byte));
        else if (InRange(byte, 0x81, 0x9F) || InRange(byte, 0xE0, 0xFC))
            lead_ = byte;
        else
            Put(out, ReplacementChar);
    }

private:
    const std::vector<char32_t>& index_;
};

template <class TMachine>
class TMachineDecoder final : public TByteDecoder {
public:
    void Decode(std::string_view bytes, std::string& text) override
    {
        // No byte makes more than three bytes of UTF-8, counting the bytes
        // of the last batch that a sequence carried over (up to three).
        char* out = GrowWiped(text, 3 * (bytes.size() + 3));
        const char* at = bytes.data();
        const char* const end = at + bytes.size();
        while (at != end) {
            // ASCII runs are copied only while idle, because mid-sequence an ASCII byte may be a
            // trail or a gb18030 digit.
            if (machine_.Idle()) {
                // Most of a page is ASCII markup.
                const char* run = at;
                while (run != end && IsAscii(uint8_t(*run)))
                    ++run;
                ::memcpy(out, at, size_t(run - at));
                out += run - at;
                at = run;
                if (at == end)
                    break;
            }
            machine_.Step(uint8_t(*at++), out);
        }
        // GrowWiped made more room than needed, so the text is cut back to the bytes written.
        text.resize(size_t(out - text.data()));
    }
    void Finish(std::string& text) override
    {
        // Eight bytes hold the single U+FFFD that a machine's Finish may write.
        char* out = GrowWiped(text, 8);
        machine_.Finish(out);
        text.resize(size_t(out - text.data()));
    }

private:
    TMachine machine_;
};

} // namespace

std::unique_ptr<TByteDecoder> MakeDoubleByteDecoder(std::string_view encoding)
{
    // gbk pages go through the gb18030 machine.
    if (encoding == "gbk" || encoding == "gb18030")
        return std::make_unique<TMachineDecoder<TGb18030>>();
    if (encoding == "big5")
        return std::make_unique<TMachineDecoder<TBig5>>();
    if (encoding == "euc-kr")
        return std::make_unique<TMachineDecoder<TEucKr>>();
    if (encoding == "shift_jis")
        return std::make_unique<TMachineDecoder<TShiftJis>>();
    // Null for any other name, and MakeByteDecoder then tries its other decoders.
    return nullptr;
}

} // namespace morvel::htmlview
