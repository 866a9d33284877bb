#pragma once
// Run-length encoder: sends single pixels and the run codes that the
// decoder's own table has just built, so any LZW decoder reads its output.

#include "imaging/gif/gif_encoder.h"

#include <cstdint>

namespace morvel::gifcodec {

class TRLEEncoder : public TGIFEncoder {
public:
    // Codes needed to send count pixels with run codes up to length maxRun.
    static int64_t Cost(int64_t count, int64_t maxRun);

protected:
    void ClearTable() override;
    void ScanPixels() override;

private:
    void OutputPlain(int code);
    void Flush(int64_t count);
    void FlushFromClear(int64_t count);
    void FlushClearOrRepeat(int64_t count);
    void FlushWithTable(int64_t count);
    void RestoreClearPoint();

    int runPixel_ = -1;
    int outCount_ = 0;
    int bumpPoint_ = 0;
    int bumpPointInit_ = 0;
    int clearPoint_ = 0;
    int clearPointInit_ = 0;
    int runTableLength_ = 0;
    int runTablePixel_ = -1;
    int tableCodes_ = 0;
};

} // namespace morvel::gifcodec
