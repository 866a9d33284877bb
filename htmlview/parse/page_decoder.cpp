/*
 * Routes each batch of page bytes either through a UTF-8 repair or through a byte decoder made for
 * the encoding, both appending to the one text this object keeps. Finish flushes what is still cut
 * off, once. DecodeWhole reads a separate text with fresh state, so the page's pending bytes are
 * left as they are.
 */
#include "htmlview/parse/page_decoder.h"

#include "htmlview/base/wiped_text.h"
#include "htmlview/parse/encoding_labels.h"

namespace morvel::htmlview {

namespace {

bool IsUtf8(std::string_view encoding)
{
    return EncodingOfLabel(encoding) == "utf-8";
}

} // namespace

// A byte decoder is made only for encodings other than UTF-8, so decoder_ is null whenever utf8_
// is set; utf8_ must be set before decoder_, which their declaration order ensures.
TPageDecoder::TPageDecoder(const std::string& encoding)
    : encoding_(encoding), utf8_(IsUtf8(encoding)), decoder_(utf8_ ? nullptr : MakeByteDecoder(encoding))
{}

TPageDecoder::~TPageDecoder()
{
    WipeText(text_);
}

void TPageDecoder::Decode(std::string_view bytes)
{
    if (finished_)
        return;
    if (utf8_)
        repair_.Append(text_, bytes);
    else
        decoder_->Decode(bytes, text_);
}

void TPageDecoder::Finish()
{
    if (finished_)
        return;
    finished_ = true;
    if (utf8_)
        repair_.Finish(text_);
    else
        decoder_->Finish(text_);
}

std::string TPageDecoder::DecodeWhole(std::string_view bytes) const
{
    std::string text;
    if (utf8_) {
        TUtf8Repair repair;
        repair.Append(text, bytes);
        repair.Finish(text);
        return text;
    }
    const std::unique_ptr<TByteDecoder> decoder = MakeByteDecoder(encoding_);
    decoder->Decode(bytes, text);
    decoder->Finish(text);
    return text;
}

} // namespace morvel::htmlview
