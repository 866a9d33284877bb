// UTF-8 as a page wrote it, made valid as browsers read it: each invalid
// sequence (a byte that starts none, or the longest start of a sequence
// that the next byte breaks) becomes one U+FFFD, and the text goes on.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace morvel::htmlview {

// Where the valid UTF-8 from pos on ends: at the end of bytes, or where an
// invalid sequence starts or one that the end of bytes cuts off.
size_t ValidUtf8End(std::string_view bytes, size_t pos);
// Whether the bytes from pos to the end start a sequence that more bytes
// may complete.
bool Utf8CutOffAt(std::string_view bytes, size_t pos);
// How many bytes of whole bytes the first length bytes of their repaired
// text come from (length ends between characters).
size_t RepairedUtf8Source(std::string_view bytes, size_t length);

// Repairs a text that arrives in batches: a sequence cut between two of
// them is completed, not replaced.
class TUtf8Repair {
public:
    TUtf8Repair() = default;
    ~TUtf8Repair();
    TUtf8Repair(const TUtf8Repair&) = delete;
    TUtf8Repair& operator=(const TUtf8Repair&) = delete;

    // Appends the repaired bytes to text; a sequence cut off at their end
    // waits for the next bytes.
    void Append(std::string& text, std::string_view bytes);
    // No bytes follow: a sequence still cut off becomes U+FFFD.
    void Finish(std::string& text);

private:
    // Completes the waiting sequence from the first of bytes; returns the
    // bytes it did not take.
    std::string_view CompleteCut(std::string& text, std::string_view bytes);
    void ForgetCut();

    // A sequence's first bytes (page text) and room for the next one.
    char cut_[4] = {};
    size_t cutLength_ = 0;
};

} // namespace morvel::htmlview
