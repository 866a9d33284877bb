/*
 * Encodes pixels as runs. ScanPixels collects runs of one pixel, and Flush decides how to send
 * each: as plain pixels, or as run codes that the decoder's table built from earlier output.
 * outCount_, bumpPoint_ and clearPoint_ follow that table, since OutputPlain widens the code at
 * bumpPoint_ and clears at clearPoint_. Cost counts the codes a run would need, so the flush
 * routines can weigh a fresh clear against repeating what the table holds.
 */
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

} // namespace

int64_t TRLEEncoder::Cost(int64_t count, int64_t maxRun)
{
    // Runs of 1..maxRun pixels cover maxRun(maxRun+1)/2 pixels in maxRun codes; the rest needs the
    // smallest n with n(n+1)/2 >= count. Example: count 10 with maxRun 3 is one block of 6 for 3
    // codes, then 4 pixels need n = 3, for 6 codes in total.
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
    bumpPoint_ = bumpPointInit_;
    clearPoint_ = clearPointInit_;
    outCount_ = 0;
    runTableLength_ = 0;
    TGIFEncoder::ClearTable();
    codeSize_ = initialCodeSize_;
}

void TRLEEncoder::OutputPlain(int code)
{
    clearFlag_ = false;
    EmitCode(code);
    ++outCount_;
    if (outCount_ >= bumpPoint_) {
        // Example: at codeSize_ 9 and bumpPoint_ 255, the 255th code moves bumpPoint_ to 767 and
        // the width to 10.
        bumpPoint_ += 1 << codeSize_;
        ++codeSize_;
    }
    if (outCount_ >= clearPoint_)
        ClearTable();
}

void TRLEEncoder::RestoreClearPoint()
{
    clearPoint_ = clearPointInit_;
    if (outCount_ >= clearPoint_)
        ClearTable();
}

void TRLEEncoder::FlushFromClear(int64_t count)
{
    // Raised so that no clear interrupts the runs; RestoreClearPoint puts it back afterwards.
    clearPoint_ = tableCodes_;
    runTablePixel_ = runPixel_;
    int64_t step = 1;
    while (count > 0) {
        if (step == 1) {
            runTableLength_ = 1;
            OutputPlain(runPixel_);
            --count;
        } else if (count >= step) {
            runTableLength_ = static_cast<int>(step);
            OutputPlain(baseCode_ + static_cast<int>(step) - 2);
            count -= step;
        } else {
            ++runTableLength_;
            // A remainder shorter than step goes out as one code of its own length. Example: 7
            // pixels send the pixel, baseCode_, baseCode_ + 1, then the pixel again.
            OutputPlain(count == 1 ? runPixel_ : baseCode_ + static_cast<int>(count) - 2);
            count = 0;
        }
        // A clear inside OutputPlain sets outCount_ to zero, so the run lengths start again from
        // one.
        step = outCount_ == 0 ? 1 : step + 1;
    }
    RestoreClearPoint();
}

void TRLEEncoder::FlushClearOrRepeat(int64_t count)
{
    // The +1 is the clear code. Example: 6 pixels cost 3 run codes, so 4 codes beat 6 plain
    // pixels.
    if (Cost(count, tableCodes_) + 1 < count) {
        ClearTable();
        FlushFromClear(count);
        return;
    }
    for (; count > 0; --count)
        OutputPlain(runPixel_);
}

void TRLEEncoder::FlushWithTable(int64_t count)
{
    const int64_t length = runTableLength_;
    int64_t repeats = count / length;
    int64_t leftover = count % length;
    int64_t leftoverCost = leftover > 0 ? 1 : 0;
    // Past tableCodes_ outputs the table is full, so repeats is capped and the leftover must start
    // again after a clear.
    if (outCount_ + repeats + leftoverCost > tableCodes_) {
        repeats = tableCodes_ - outCount_;
        leftover = count - length * repeats;
        leftoverCost = Cost(leftover, tableCodes_) + 1;
    }
    if (Cost(count, tableCodes_) + 1 < repeats + leftoverCost) {
        ClearTable();
        FlushFromClear(count);
        return;
    }
    clearPoint_ = tableCodes_;
    for (; repeats > 0; --repeats)
        OutputPlain(baseCode_ + static_cast<int>(length) - 2);
    if (leftover > 0) {
        // With clearFlag_ set, the leftover starts again from a run of one.
        if (clearFlag_)
            FlushFromClear(leftover);
        else
            OutputPlain(leftover == 1 ? runPixel_ : baseCode_ + static_cast<int>(leftover) - 2);
    }
    RestoreClearPoint();
}

void TRLEEncoder::Flush(int64_t count)
{
    if (count == 1)
        OutputPlain(runPixel_);
    else if (clearFlag_)
        FlushFromClear(count);
    else if (runTableLength_ > 1 && runTablePixel_ == runPixel_)
        FlushWithTable(count);
    else
        FlushClearOrRepeat(count);
}

void TRLEEncoder::ScanPixels()
{
    bumpPointInit_ = clearCode_ - 1;
    clearPointInit_ = bitsPerPixel_ > 3 ? clearCode_ - 2 : 9;
    tableCodes_ = 4095 - baseCode_;
    runTablePixel_ = -1;
    ClearTable();
    runPixel_ = -1;
    int64_t run = 0;
    while (PixelsLeft()) {
        const int pixel = NextPixel();
        if (run > 0 && pixel != runPixel_) {
            Flush(run);
            run = 0;
        }
        if (pixel == runPixel_) {
            ++run;
        } else {
            runPixel_ = pixel;
            run = 1;
        }
    }
    if (run > 0)
        Flush(run);
}

} // namespace morvel::gifcodec
