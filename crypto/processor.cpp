/*
 * Identifies the processor through CPUID on x86 and estimates its clock from the time-stamp
 * counter; on other targets the stubs leave the defaults and the counter reads 0. ProcessorInfo
 * fills the record and its description once. ProcessorSpeedMHz measures once, only when that
 * record shows a counter, with the thread raised to real-time priority across a 400 ms sleep.
 */
#include "crypto/processor.h"

#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#include <x86intrin.h>
#define MORVEL_HAS_CPUID 1
#endif

namespace morvel {

namespace {

std::string Trimmed(std::string text)
{
    // Strips spaces at both ends only; empty or all-space text gives an empty string.
    const std::size_t first = text.find_first_not_of(' ');
    const std::size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

#ifdef MORVEL_HAS_CPUID

void ReadProcessor(TProcessorInfo& info)
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // A 386 has no identification instruction: the defaults stand.
    const unsigned maxLeaf = __get_cpuid_max(0, nullptr);
    if (maxLeaf == 0)
        return;
    __cpuid(0, eax, ebx, ecx, edx);
    char vendor[13] = {};
    // Leaf 0 returns the vendor text in EBX, EDX, ECX order, four bytes each; the 13th byte stays
    // zero as the terminator.
    std::memcpy(vendor, &ebx, 4);
    std::memcpy(vendor + 4, &edx, 4);
    std::memcpy(vendor + 8, &ecx, 4);
    info.Vendor = Trimmed(vendor);
    if (maxLeaf >= 1) {
        __cpuid(1, eax, ebx, ecx, edx);
        const unsigned family = (eax >> 8) & 0xF;
        const unsigned model = (eax >> 4) & 0xF;
        info.Family = static_cast<int32_t>(family == 0xF ? family + ((eax >> 20) & 0xFF) : family);
        // E.g. EAX 0x000506E3 gives family 6 and base model 0xE, plus an extended model of 0x50
        // from bits 16-19, so Model is 0x5E (94). Family 0xF also adds the extended family from
        // bits 20-27.
        info.Model = static_cast<int32_t>(family == 0x6 || family == 0xF ? model + ((eax >> 12) & 0xF0) : model);
        info.Type = static_cast<int32_t>((eax >> 12) & 0x3);
        // EDX bit 4 of leaf 1 reports the time-stamp counter.
        info.HasTimeStampCounter = (edx & (1u << 4)) != 0;
    }
    // The brand string comes from leaves 0x80000002 to 0x80000004, 16 bytes each; name has 49
    // bytes so it is always terminated.
    if (__get_cpuid_max(0x80000000u, nullptr) >= 0x80000004u) {
        char name[49] = {};
        for (unsigned leaf = 0; leaf < 3; ++leaf) {
            __cpuid(0x80000002u + leaf, eax, ebx, ecx, edx);
            const unsigned words[4] = {eax, ebx, ecx, edx};
            std::memcpy(name + 16 * leaf, words, 16);
        }
        info.ModelName = Trimmed(name);
    }
}

uint64_t ReadTimeStampCounter()
{
    return __rdtsc();
}

#else

void ReadProcessor(TProcessorInfo&)
{}

uint64_t ReadTimeStampCounter()
{
    return 0;
}

#endif

// The calling thread at the highest real-time priority for its lifetime, and
// back at its own afterwards. Linux has no priority class for a whole
// process (each thread is scheduled on its own), and a real-time policy needs
// CAP_SYS_NICE or an RLIMIT_RTPRIO allowance: without them the rise is
// refused and the measurement runs at the thread's normal priority.
class TRaisedPriority {
public:
    TRaisedPriority()
    {
        const pthread_t self = pthread_self();
        if (pthread_getschedparam(self, &policy_, &param_) != 0)
            return;
        sched_param top{};
        top.sched_priority = sched_get_priority_max(SCHED_FIFO);
        // raised_ records success, so the destructor restores the old policy only when it was
        // actually changed.
        raised_ = pthread_setschedparam(self, SCHED_FIFO, &top) == 0;
    }
    ~TRaisedPriority()
    {
        if (raised_)
            pthread_setschedparam(pthread_self(), policy_, &param_);
    }
    TRaisedPriority(const TRaisedPriority&) = delete;
    TRaisedPriority& operator=(const TRaisedPriority&) = delete;

private:
    int policy_ = SCHED_OTHER;
    sched_param param_{};
    bool raised_ = false;
};

int32_t MeasureSpeedMHz()
{
    if (!ProcessorInfo().HasTimeStampCounter)
        return 0;
    using Clock = std::chrono::steady_clock;
    const TRaisedPriority raised;
    const Clock::time_point start = Clock::now();
    const uint64_t startCount = ReadTimeStampCounter();
    // The counter runs on while the thread sleeps; the clock says how long.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const uint64_t endCount = ReadTimeStampCounter();
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    if (elapsed <= 0)
        return 0;
    // Counter ticks per microsecond are MHz; adding half the interval rounds to nearest. E.g.
    // 1,199,900,000 ticks over 400,000 µs gives 2999.75, which rounds to 3000.
    return static_cast<int32_t>((endCount - startCount + static_cast<uint64_t>(elapsed) / 2) /
                                static_cast<uint64_t>(elapsed));
}

} // namespace

std::string ProcessorDescription(std::string_view vendor, std::string_view modelName, int32_t family, int32_t model,
                                 int32_t type)
{
    std::string text;
    if (!modelName.empty()) {
        text = std::string(modelName) + " Model " + std::to_string(model);
    } else {
        const std::string vendorText(vendor);
        // Room for the vendor text plus the fixed words and two integers; the length snprintf
        // returns then trims the padding.
        text.resize(vendorText.size() + 40);
        const int length =
            std::snprintf(text.data(), text.size(), "%s P%d Model %d", vendorText.c_str(), family, model);
        text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    }
    if (type == 2)
        text += " (Dual Processor)";
    return text;
}

const TProcessorInfo& ProcessorInfo()
{
    // A function-local static is initialised once, even under concurrent first calls.
    static const TProcessorInfo info = [] {
        TProcessorInfo read;
        ReadProcessor(read);
        read.Description = ProcessorDescription(read.Vendor, read.ModelName, read.Family, read.Model, read.Type);
        return read;
    }();
    return info;
}

int32_t ProcessorSpeedMHz()
{
    // Only the first call pays for the 400 ms measurement.
    static const int32_t speed = MeasureSpeedMHz();
    return speed;
}

} // namespace morvel
