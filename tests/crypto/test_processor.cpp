/*
 * Tests how the processor is identified and what follows from it. ProcessorDescription builds a
 * text from vendor, model name, family, model and type, and ProcessorInfo's own Description must
 * equal that text built from its own fields. ByteSwapRoutinesFor gives distinct routine sets for
 * families 3 and 4 that must produce identical words and arrays. Once the registry is started, the
 * current set is the one for this machine's family. ProcessorSpeedMHz must hand back the thread's
 * scheduling policy and priority unchanged, and must give the same value on every call.
 */
#include "crypto/buffer_utils.h"
#include "crypto/byte_swap.h"
#include "crypto/processor.h"
#include "crypto/registry.h"

#include <pthread.h>

#include <cstring>

#include <gtest/gtest.h>

using namespace morvel;

TEST(Processor, DescriptionFromFixedFacts)
{
    // An empty model name gives vendor, "P" and family, then " Model " and the model number. Type
    // 2 adds " (Dual Processor)". A non-empty model name takes the place of both vendor and
    // "P<family>".
    struct Case {
        const char* vendor;
        const char* modelName;
        int32_t family, model, type;
        const char* expected;
    };
    const Case cases[] = {
        {"VendorText12", "", 6, 8, 0, "VendorText12 P6 Model 8"},                  // no name: vendor and numbers
        {"VendorText12", "", 5, 2, 2, "VendorText12 P5 Model 2 (Dual Processor)"}, // type 2
        {"VendorText12", "Fast Chip 9", 6, 158, 0, "Fast Chip 9 Model 158"},       // the processor names itself
        {"", "", 3, 0, 0, " P3 Model 0"},                                          // no identification instruction
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProcessorDescription(c.vendor, c.modelName, c.family, c.model, c.type), c.expected) << c.expected;
}

TEST(Processor, IdentifiesThisMachine)
{
    // On x86-64 the vendor string is 12 characters. On architectures other than x86,
    // identification is skipped and family 3 is reported. On 32-bit x86 only the Description check
    // applies.
    const TProcessorInfo& info = ProcessorInfo();
#if defined(__x86_64__)
    EXPECT_EQ(info.Vendor.size(), 12u);
    EXPECT_GE(info.Family, 4); // every 64-bit processor has the byte-swap instruction
#elif !defined(__i386__)
    EXPECT_TRUE(info.Vendor.empty());
    EXPECT_EQ(info.Family, 3);
#endif
    EXPECT_EQ(info.Description, ProcessorDescription(info.Vendor, info.ModelName, info.Family, info.Model, info.Type));
}

TEST(Processor, BothByteSwapRoutinesGiveTheSameWords)
{
    // Family 3 and family 4 must map to two separate routine tables, which the address comparison
    // confirms.
    const TByteSwapRoutines& old386 = ByteSwapRoutinesFor(3);
    const TByteSwapRoutines& modern = ByteSwapRoutinesFor(4);
    EXPECT_NE(&old386, &modern);
    // The values include 0 and all-ones as edge cases. Swapping twice must give back the input.
    for (uint32_t value : {0u, 0x11223344u, 0x80000001u, 0xFFFFFFFFu, 0xA5C3E10Fu}) {
        EXPECT_EQ(old386.Word(value), modern.Word(value)) << std::hex << value;
        EXPECT_EQ(modern.Word(modern.Word(value)), value);
    }
    const uint8_t in[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    uint8_t a[12], b[12];
    // The last argument counts 32-bit words, so 3 covers all 12 bytes, and each group of 4 bytes
    // is reversed in place in the output.
    old386.Array(in, a, 3);
    modern.Array(in, b, 3);
    const uint8_t swapped[12] = {4, 3, 2, 1, 8, 7, 6, 5, 12, 11, 10, 9};
    EXPECT_EQ(std::memcmp(a, swapped, 12), 0);
    EXPECT_EQ(std::memcmp(b, swapped, 12), 0);
}

TEST(Processor, TheLibraryStartChoosesTheRoutineByFamily)
{
    // After the library start, the current table is compared by address, so it must be the same
    // object and not merely an equal one.
    EnsureRegistryStarted();
    EXPECT_EQ(&CurrentByteSwapRoutines(), &ByteSwapRoutinesFor(ProcessorInfo().Family));
}

TEST(Processor, ClockIsMeasuredOnceAndThePriorityRestored)
{
    // The policy and priority are saved before the measurement so they can be compared afterwards;
    // the measurement may change them while it runs.
    int policyBefore = 0;
    sched_param paramBefore{};
    ASSERT_EQ(pthread_getschedparam(pthread_self(), &policyBefore, &paramBefore), 0);
    const int32_t speed = ProcessorSpeedMHz();
    int policyAfter = 0;
    sched_param paramAfter{};
    ASSERT_EQ(pthread_getschedparam(pthread_self(), &policyAfter, &paramAfter), 0);
    EXPECT_EQ(policyAfter, policyBefore);
    EXPECT_EQ(paramAfter.sched_priority, paramBefore.sched_priority);
    // Without a time stamp counter no measurement is made and the result is 0.
    if (ProcessorInfo().HasTimeStampCounter)
        EXPECT_GT(speed, 0);
    else
        EXPECT_EQ(speed, 0);
    // Exact equality is required, not closeness, so the second call must reuse the first result.
    EXPECT_EQ(ProcessorSpeedMHz(), speed); // cached
}
