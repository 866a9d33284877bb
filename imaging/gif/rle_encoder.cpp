#include "imaging/gif/rle_encoder.h"

namespace morvel::gifcodec {

namespace {

// Integer square root by Newton's iteration from a power of two at or above it.
int64_t IntSqrt(int64_t x)
{
    if (x <= 1)
        return x;
    int64_t r = 1;
    while (r * r < x)
        r <<= 1;
    for (;;) {
        const int64_t next = (r + x / r) / 2;
        if (next >= r)
            return r;
        r = next;
    }
}

}  // namespace

int64_t TRLEEncoder::Cost(int64_t count, int64_t maxRun)
{
    const int64_t perBlock = maxRun * (maxRun + 1) / 2;
    int64_t cost = 0;
    if (perBlock > 0) {
        cost = count / perBlock * maxRun;
        count %= perBlock;
    }
    if (count > 0) {
        int64_t n = IntSqrt(count);
        while (n > 0 && n * (n + 1) >= 2 * count)
            --n;
        while (n * (n + 1) < 2 * count)
            ++n;
        cost += n;
    }
    return cost;
}

void TRLEEncoder::ClearTable()
{
    m_bumpPoint = m_bumpPointInit;
    m_clearPoint = m_clearPointInit;
    m_outCount = 0;
    m_runTableLength = 0;
    TGIFEncoder::ClearTable();
    m_codeSize = m_initialCodeSize;
}

void TRLEEncoder::OutputPlain(int code)
{
    m_clearFlag = false;
    EmitCode(code);
    ++m_outCount;
    if (m_outCount >= m_bumpPoint) {
        m_bumpPoint += 1 << m_codeSize;
        ++m_codeSize;
    }
    if (m_outCount >= m_clearPoint)
        ClearTable();
}

void TRLEEncoder::RestoreClearPoint()
{
    m_clearPoint = m_clearPointInit;
    if (m_outCount >= m_clearPoint)
        ClearTable();
}

void TRLEEncoder::FlushFromClear(int64_t count)
{
    m_clearPoint = m_tableCodes;
    m_runTablePixel = m_runPixel;
    int64_t step = 1;
    while (count > 0) {
        if (step == 1) {
            m_runTableLength = 1;
            OutputPlain(m_runPixel);
            --count;
        } else if (count >= step) {
            m_runTableLength = static_cast<int>(step);
            OutputPlain(m_baseCode + static_cast<int>(step) - 2);
            count -= step;
        } else {
            ++m_runTableLength;
            OutputPlain(count == 1 ? m_runPixel : m_baseCode + static_cast<int>(count) - 2);
            count = 0;
        }
        step = m_outCount == 0 ? 1 : step + 1;
    }
    RestoreClearPoint();
}

void TRLEEncoder::FlushClearOrRepeat(int64_t count)
{
    if (Cost(count, m_tableCodes) + 1 < count) {
        ClearTable();
        FlushFromClear(count);
        return;
    }
    for (; count > 0; --count)
        OutputPlain(m_runPixel);
}

void TRLEEncoder::FlushWithTable(int64_t count)
{
    const int64_t length = m_runTableLength;
    int64_t repeats = count / length;
    int64_t leftover = count % length;
    int64_t leftoverCost = leftover > 0 ? 1 : 0;
    if (m_outCount + repeats + leftoverCost > m_tableCodes) {
        repeats = m_tableCodes - m_outCount;
        leftover = count - length * repeats;
        leftoverCost = Cost(leftover, m_tableCodes) + 1;
    }
    if (Cost(count, m_tableCodes) + 1 < repeats + leftoverCost) {
        ClearTable();
        FlushFromClear(count);
        return;
    }
    m_clearPoint = m_tableCodes;
    for (; repeats > 0; --repeats)
        OutputPlain(m_baseCode + static_cast<int>(length) - 2);
    if (leftover > 0) {
        if (m_clearFlag)
            FlushFromClear(leftover);
        else
            OutputPlain(leftover == 1 ? m_runPixel : m_baseCode + static_cast<int>(leftover) - 2);
    }
    RestoreClearPoint();
}

void TRLEEncoder::Flush(int64_t count)
{
    if (count == 1)
        OutputPlain(m_runPixel);
    else if (m_clearFlag)
        FlushFromClear(count);
    else if (m_runTableLength > 1 && m_runTablePixel == m_runPixel)
        FlushWithTable(count);
    else
        FlushClearOrRepeat(count);
}

void TRLEEncoder::ScanPixels()
{
    m_bumpPointInit = m_clearCode - 1;
    m_clearPointInit = m_bitsPerPixel > 3 ? m_clearCode - 2 : 9;
    m_tableCodes = 4095 - m_baseCode;
    m_runTablePixel = -1;
    ClearTable();
    m_runPixel = -1;
    int64_t run = 0;
    while (PixelsLeft()) {
        const int pixel = NextPixel();
        if (run > 0 && pixel != m_runPixel) {
            Flush(run);
            run = 0;
        }
        if (pixel == m_runPixel) {
            ++run;
        } else {
            m_runPixel = pixel;
            run = 1;
        }
    }
    if (run > 0)
        Flush(run);
}

}  // namespace morvel::gifcodec
