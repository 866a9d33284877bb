// A page decoded batch by batch into the UTF-8 text the parser reads (the
// engine keeps decoded pages as UTF-8); UTF-8 itself is repaired. A byte the
// encoding does not hold becomes the replacement character and the text goes
// on, as browsers read it. The text is a page being viewed:
// no copy is left behind when it grows or goes.
#pragma once

#include "htmlview/parse/utf8_repair.h"

#include <QStringDecoder>

#include <string>
#include <string_view>

namespace morvel::htmlview {

class TPageDecoder {
public:
    // encoding: a name Qt's converters know; UTF-8 is read by our own
    // repair, which replaces what is invalid as browsers do.
    explicit TPageDecoder(const std::string& encoding);
    ~TPageDecoder();
    TPageDecoder(const TPageDecoder&) = delete;
    TPageDecoder& operator=(const TPageDecoder&) = delete;

    // Appends the characters of the next bytes; a character cut off at
    // their end is completed by the next batch.
    void Decode(std::string_view bytes);
    // No bytes follow: a sequence still cut off is the replacement
    // character.
    void Finish();
    const std::string& Text() const { return text_; }
    bool Utf8() const { return utf8_; }

    // A whole text of the same encoding (text a command comment includes).
    std::string DecodeWhole(std::string_view bytes) const;

private:
    QStringDecoder MakeDecoder() const;
    // text gets what the UTF-16 units decode to; a high surrogate cut off
    // at their end waits in pending. invalidIsNull: a NUL unit marks bytes
    // the encoding does not hold.
    static void AppendUtf16(std::string& text, const QChar* begin, const QChar* end, char16_t& pending,
                            bool invalidIsNull);
    void Decode(QStringDecoder& decoder, std::string_view bytes, std::string& text, char16_t& pending) const;
    void FinishDecoder(QStringDecoder& decoder, std::string& text, char16_t& pending) const;
    static void DecodeRun(QStringDecoder& decoder, std::string_view bytes, std::string& text, char16_t& pending,
                          bool invalidIsNull);

    std::string encoding_;
    const bool utf8_;
    TUtf8Repair repair_;
    // An encoding in which every byte below 128 is that ASCII character.
    bool asciiBased_;
    QStringDecoder decoder_;
    std::string text_;
    char16_t pending_ = 0;
};

} // namespace morvel::htmlview
