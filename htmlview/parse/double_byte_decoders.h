// The web's decoders of the Chinese, Korean and Japanese double-byte
// encodings, with their error handling: a lead byte whose trail byte makes
// no character is U+FFFD, and a trail byte that is ASCII is read again as
// itself (Shift_JIS "X\x85AY" reads "X\uFFFDAY").
#pragma once

#include "htmlview/parse/byte_decoder.h"

#include <memory>
#include <string_view>

namespace morvel::htmlview {

// For "gbk", "gb18030", "big5", "euc-kr" and "shift_jis"; null for others.
std::unique_ptr<TByteDecoder> MakeDoubleByteDecoder(std::string_view encoding);

} // namespace morvel::htmlview
