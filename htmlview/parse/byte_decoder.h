// One encoding's bytes read into UTF-8, as browsers read them: a byte or
// sequence the encoding does not map is U+FFFD and the text goes on. Fed in
// batches; a character cut between two is completed by the next. The text
// appended to is a page being viewed: it only grows through ReserveWiped.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace morvel::htmlview {

class TByteDecoder {
public:
    virtual ~TByteDecoder() = default;
    // Called per batch, never per character.
    virtual void Decode(std::string_view bytes, std::string& text) = 0;
    // No bytes follow: a sequence still cut off is U+FFFD. Adds nothing
    // when called again.
    virtual void Finish(std::string& text) = 0;
};

// A decoder for an encoding by its standard name (see EncodingOfLabel) or
// a byte-order mark's name ("UTF-32LE", ...); UTF-8 is not decoded here.
std::unique_ptr<TByteDecoder> MakeByteDecoder(std::string_view encoding);

} // namespace morvel::htmlview
