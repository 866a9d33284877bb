// Tests keep their pictures as streams; this one stands for "not yet
// available".
#pragma once

#include "htmlview/images/memory_stream.h"
#include "htmlview/layout/viewer_events.h"

namespace morvel::htmlview::testing {

inline TMemoryStream* WaitImage()
{
    static TMemoryStream wait;
    return &wait;
}

// Null: no picture.
inline TImageAnswer AnswerOf(const TMemoryStream* stream)
{
    if (stream == WaitImage())
        return TImageAnswer::Wait();
    if (stream == nullptr)
        return TImageAnswer::None();
    return TImageAnswer::Of(SecureBuffer(stream->Memory(), size_t(stream->Size())));
}

} // namespace morvel::htmlview::testing
