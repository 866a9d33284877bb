// A page decoded batch by batch into the UTF-8 text the parser reads (the
// engine keeps decoded pages as UTF-8); UTF-8 itself is repaired. A byte the
// encoding does not hold becomes the replacement character and the text goes
// on, as browsers read it. The text is a page being viewed:
// no copy is left behind when it grows or goes.
#pragma once

#include "htmlview/parse/byte_decoder.h"
#include "htmlview/parse/utf8_repair.h"

#include <memory>
#include <string>
#include <string_view>

namespace morvel::htmlview {

class TPageDecoder {
public:
    // encoding: a standard name or label (see EncodingOfLabel) or a
    // byte-order mark's; UTF-8 is read by our own repair, which replaces
    // what is invalid as browsers do.
    explicit TPageDecoder(const std::string& encoding);
    ~TPageDecoder();
    TPageDecoder(const TPageDecoder&) = delete;
    TPageDecoder& operator=(const TPageDecoder&) = delete;

    // Appends the characters of the next bytes; a character cut off at
    // their end is completed by the next batch.
    void Decode(std::string_view bytes);
    // No bytes follow: a sequence still cut off is the replacement
    // character. Once: called again, and bytes after it, add nothing.
    void Finish();
    const std::string& Text() const { return text_; }
    bool Utf8() const { return utf8_; }

    // A whole text of the same encoding (text a command comment includes).
    std::string DecodeWhole(std::string_view bytes) const;

private:
    std::string encoding_;
    const bool utf8_;
    TUtf8Repair repair_;
    std::unique_ptr<TByteDecoder> decoder_;
    std::string text_;
    bool finished_ = false;
};

} // namespace morvel::htmlview
