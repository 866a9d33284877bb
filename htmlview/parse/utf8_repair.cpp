/*
 * Turns a byte stream into UTF-8 text in which each invalid sequence becomes one replacement
 * character. A sequence cut off at the end of a batch is held in cut_ until the next batch
 * completes or breaks it. ValidUtf8End finds the longest valid run, Append alternates such runs
 * with replacements, and RepairedUtf8Source maps a length in the repaired text back to an offset
 * in the bytes.
 */
#include "htmlview/parse/utf8_repair.h"

#include "components/base/utf8.h"
#include "htmlview/base/wiped_text.h"

#include <string.h>

#include <algorithm>
#include <cstdint>

namespace morvel::htmlview {

namespace {

constexpr std::string_view ReplacementChar = "\xEF\xBF\xBD";

void AppendRun(std::string& text, std::string_view run)
{
    ReserveWiped(text, run.size());
    text += run;
}

// The bytes an invalid sequence at pos spans: at least the byte itself.
size_t InvalidLength(std::string_view bytes, size_t pos)
{
    return size_t(std::max(1, Utf8PrefixLength(bytes, pos)));
}

} // namespace

size_t ValidUtf8End(std::string_view bytes, size_t pos)
{
    while (pos < bytes.size()) {
        // Most of a page is ASCII markup: eight bytes at a time.
        for (uint64_t word; bytes.size() - pos >= sizeof word; pos += sizeof word) {
            ::memcpy(&word, bytes.data() + pos, sizeof word);
            // A byte with its high bit set stops the fast scan; the check per sequence below then
            // resumes at the first byte of that word.
            if ((word & 0x8080808080808080u) != 0)
                break;
        }
        const int length = Utf8SequenceLength(bytes, pos);
        if (length == 0)
            break;
        pos += size_t(length);
    }
    return pos;
}

bool Utf8CutOffAt(std::string_view bytes, size_t pos)
{
    const int prefix = Utf8PrefixLength(bytes, pos);
    // Only an unfinished sequence that runs exactly to the end of the bytes counts as cut off; one
    // broken earlier is invalid.
    return prefix > 0 && pos + size_t(prefix) == bytes.size() && Utf8SequenceLength(bytes, pos) == 0;
}

size_t RepairedUtf8Source(std::string_view bytes, size_t length)
{
    // Between invalid sequences the repaired text is the bytes themselves.
    size_t pos = 0;
    size_t made = 0;
    for (;;) {
        const size_t valid = ValidUtf8End(bytes, pos);
        if (length - made <= valid - pos || valid == bytes.size())
            return std::min(pos + (length - made), valid);
        // Example: bytes 'a', FF, 'b' with length 4. The first run gives made = 1 + 3 = 4 and pos
        // = 2, so the offset just after the replacement is returned.
        made += valid - pos + ReplacementChar.size();
        pos = valid + InvalidLength(bytes, valid);
        if (made >= length)
            return pos;
    }
}

TUtf8Repair::~TUtf8Repair()
{
    ForgetCut();
}

void TUtf8Repair::ForgetCut()
{
    ::explicit_bzero(cut_, sizeof cut_);
    cutLength_ = 0;
}

std::string_view TUtf8Repair::CompleteCut(std::string& text, std::string_view bytes)
{
    while (cutLength_ > 0 && !bytes.empty()) {
        cut_[cutLength_] = bytes.front();
        const std::string_view joined(cut_, cutLength_ + 1);
        // If adding the byte does not lengthen the valid prefix, it cannot continue the sequence;
        // it is left in bytes for Append to read afresh.
        if (size_t(Utf8PrefixLength(joined, 0)) <= cutLength_) {
            // The byte breaks the sequence and starts what follows.
            AppendRun(text, ReplacementChar);
            ForgetCut();
            break;
        }
        bytes.remove_prefix(1);
        ++cutLength_;
        // A completed sequence is appended whole and the cut is cleared, which ends the loop.
        if (Utf8SequenceLength(joined, 0) != 0) {
            AppendRun(text, joined);
            ForgetCut();
        }
    }
    return bytes;
}

void TUtf8Repair::Append(std::string& text, std::string_view bytes)
{
    bytes = CompleteCut(text, bytes);
    size_t pos = 0;
    while (pos < bytes.size()) {
        const size_t valid = ValidUtf8End(bytes, pos);
        AppendRun(text, bytes.substr(pos, valid - pos));
        if (valid == bytes.size())
            break;
        if (Utf8CutOffAt(bytes, valid)) {
            // The tail is held rather than replaced, so that CompleteCut can finish it with the
            // next batch.
            cutLength_ = bytes.size() - valid;
            ::memcpy(cut_, bytes.data() + valid, cutLength_);
            break;
        }
        AppendRun(text, ReplacementChar);
        pos = valid + InvalidLength(bytes, valid);
    }
}

void TUtf8Repair::Finish(std::string& text)
{
    if (cutLength_ == 0)
        return;
    AppendRun(text, ReplacementChar);
    ForgetCut();
}

} // namespace morvel::htmlview
