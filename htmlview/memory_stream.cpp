/*
 * Keeps one wait stream for the process and recognises it by its address alone, whatever it holds.
 */
#include "htmlview/memory_stream.h"

namespace morvel::htmlview {

TMemoryStream* WaitStream()
{
    static TMemoryStream stream;
    return &stream;
}

bool IsWaitStream(const TMemoryStream* stream)
{
    return stream != nullptr && stream == WaitStream();
}

} // namespace morvel::htmlview
