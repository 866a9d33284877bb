// Coding objects: reference counting, chaining, flags and the buffer,
// stream and string drivers.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core_test_objects.h"
#include "crypto/exceptions.h"
#include "crypto/protection.h"
#include "crypto/stream.h"

namespace morvel {
namespace {

using coretest::Added;
using coretest::Pattern;
using coretest::TCoreTest_Adder;
using coretest::TCoreTest_Flipper;

using ProgressLog = std::vector<std::pair<int64_t, int64_t>>;

// Records the process-wide progress event for one test and removes it after.
class ProgressRecorder {
public:
    // Registers a callback that appends each sender and its (current, maximal) pair, so a test can
    // compare the whole sequence of progress calls after a driver returns.
    ProgressRecorder()
    {
        SetProgressEvent([this](TCryptObject* sender, int64_t current, int64_t maximal) {
            senders.push_back(sender);
            log.emplace_back(current, maximal);
        });
    }
    // The event is process-wide and the callback captures this, so it must be cleared before the
    // recorder goes away; otherwise a later driver call would write into a destroyed object.
    ~ProgressRecorder() { SetProgressEvent(nullptr); }
    ProgressLog log;
    std::vector<TCryptObject*> senders;
};

// A count that tells when its object is destroyed.
class TCoreTest_Watched : public TProtection {
    MORVEL_CRYPT_CLASS(TCoreTest_Watched, TProtection)

public:
    bool* destroyed = nullptr;
    // Sets the flag through the pointer only when a test has attached one, which lets the test see
    // the exact Release that drops the count to zero.
    ~TCoreTest_Watched() override
    {
        if (destroyed)
            *destroyed = true;
    }
};

TEST(CoreProtection, ReferenceCounting)
{
    bool destroyed = false;
    // Built with plain new, so the count starts at zero and the object's lifetime rests wholly on
    // the AddRef and Release calls below.
    auto* raw = new TCoreTest_Watched;
    raw->destroyed = &destroyed;
    EXPECT_EQ(raw->RefCount(), 0);
    EXPECT_EQ(raw->AddRef(), 1);
    EXPECT_EQ(raw->AddRef(), 2);
    EXPECT_EQ(raw->Release(), 1);
    EXPECT_FALSE(destroyed);
    // The release that brings the count from 1 to 0 destroys the object, so raw must not be used
    // after this line.
    EXPECT_EQ(raw->Release(), 0);
    EXPECT_TRUE(destroyed);

    // A chained protection is held by its owner.
    destroyed = false;
    TRef<TCoreTest_Adder> owner = NewProtection<TCoreTest_Adder>();
    {
        TRef<TCoreTest_Watched> next = MakeCrypt<TCoreTest_Watched>();
        next->destroyed = &destroyed;
        owner->SetProtection(next.get());
        // There are two holders: the local TRef and the owner's chain link. When the scope ends,
        // only the owner's reference remains, and it keeps the object alive.
        EXPECT_EQ(next->RefCount(), 2);
    }
    EXPECT_FALSE(destroyed);
    owner->SetProtection(nullptr); // replacing releases the old one
    EXPECT_TRUE(destroyed);

    // Destroying the owner releases its chain.
    destroyed = false;
    {
        TRef<TCoreTest_Watched> next = MakeCrypt<TCoreTest_Watched>();
        next->destroyed = &destroyed;
        owner->SetProtection(next.get());
    }
    // Dropping the last TRef to the owner destroys it, and its destruction releases the chained
    // object, whose only remaining holder it was.
    owner.reset();
    EXPECT_TRUE(destroyed);
}

TEST(CoreProtection, ConstructionDefaults)
{
    TRef<TCoreTest_Adder> next = NewProtection<TCoreTest_Adder>();
    TRef<TCoreTest_Adder> p = NewProtection<TCoreTest_Adder>("ignored password", next.get());
    EXPECT_EQ(p->ChainedProtection(), next.get());
    // 31 has bits 0 to 4 set, which is the default action set; a fresh object also has no flag
    // bits and an empty vector text.
    EXPECT_EQ(p->ActionSet(), 31);
    EXPECT_EQ(p->FlagBits(), 0u);
    EXPECT_EQ(p->VectorText(), "");

    // By class: the descriptor's factory and the virtual constructor.
    TRef<TProtection> byClass = NewProtection(TCoreTest_Adder::StaticClass(), "", next.get());
    ASSERT_TRUE(byClass);
    EXPECT_EQ(byClass->ClassType(), TCoreTest_Adder::StaticClass());
    EXPECT_EQ(byClass->ChainedProtection(), next.get());
    EXPECT_FALSE(NewProtection(nullptr));
    EXPECT_FALSE(NewProtection(TCryptObject::StaticClass())); // not a coding object
    // There are three holders of next: its own TRef, p's chain link and byClass's chain link. The
    // two failed constructions took no reference.
    EXPECT_EQ(next->RefCount(), 3);
}

TEST(CoreProtection, Flags)
{
    TRef<TCoreTest_Adder> p = NewProtection<TCoreTest_Adder>();
    p->SetFlag(kFlagInitialized, true);
    p->SetFlag(kFlagKeyed, true);
    // The two flags sit at bits 8 and 9, so setting both gives 0x100 | 0x200 = 0x300.
    EXPECT_EQ(p->FlagBits(), 0x300u);
    EXPECT_TRUE(p->GetFlag(8));
    EXPECT_TRUE(p->GetFlag(8 + 32)); // index mod 32
    // 9 + 64 = 73, and 73 mod 32 is 9, so this clears kFlagKeyed and leaves only bit 8.
    p->SetFlag(9 + 64, false);
    EXPECT_EQ(p->FlagBits(), 0x100u);
    EXPECT_FALSE(p->GetFlag(0));
}

TEST(CoreProtection, NeedsKeyFollowsInitRawKey)
{
    // Neither the base nor the test adder overrides InitRawKey, so neither descriptor reports that
    // a key is needed.
    EXPECT_FALSE(TProtection::StaticClass()->NeedsKey);
    EXPECT_FALSE(TCoreTest_Adder::StaticClass()->NeedsKey);
}

TEST(CoreProtection, LoopCheck)
{
    TRef<TCoreTest_Adder> a = NewProtection<TCoreTest_Adder>();
    TRef<TCoreTest_Adder> b = NewProtection<TCoreTest_Adder>("", a.get());
    TRef<TCoreTest_Adder> c = NewProtection<TCoreTest_Adder>("", b.get());

    struct Case {
        const char* reason;
        TProtection* owner;
        TProtection* value;
    };
    // The chain is c -> b -> a, so giving a any of a, b or c as its next link would lead back to
    // a.
    const Case circles[] = {
        {"itself", a.get(), a.get()},
        {"a two-link circle", a.get(), b.get()},
        {"a three-link circle", a.get(), c.get()},
    };
    for (const Case& k : circles) {
        SCOPED_TRACE(k.reason);
        try {
            k.owner->SetProtection(k.value);
            ADD_FAILURE() << "no exception";
        } catch (const EProtection& e) {
            // A refused link must leave all three links as they were, so the checks run inside the
            // loop after every case.
            EXPECT_EQ(e.ErrorCode(), 0x10001u);
        }
        // Nothing changed.
        EXPECT_EQ(a->ChainedProtection(), nullptr);
        EXPECT_EQ(b->ChainedProtection(), a.get());
        EXPECT_EQ(c->ChainedProtection(), b.get());
    }
    // The same value again does nothing; a chain without a circle is accepted.
    b->SetProtection(a.get());
    // Setting b's existing link again takes no new reference: a is held only by its TRef and by b.
    EXPECT_EQ(a->RefCount(), 2);
    TRef<TCoreTest_Adder> d = NewProtection<TCoreTest_Adder>();
    // d is not in the chain, so a -> d closes no circle and is accepted.
    a->SetProtection(d.get());
    EXPECT_EQ(a->ChainedProtection(), d.get());
}

// A chain A -> B: encoding runs A then B, decoding runs B then A, and
// begin/end are bracketed around the whole chain.
TEST(CoreProtection, ChainingOrder)
{
    std::vector<std::string> log;
    TRef<TCoreTest_Adder> b = NewProtection<TCoreTest_Adder>();
    b->Name = "B";
    b->Addend = 10;
    b->Log = &log;
    TRef<TCoreTest_Adder> a = NewProtection<TCoreTest_Adder>("", b.get());
    a->Log = &log;

    // A adds its default of 1 and B adds 10, so each byte gains 11: 0x01 becomes 0x0C and 0x02
    // becomes 0x0D.
    std::string data = "\x01\x02";
    a->ProcessBuffer(data.data(), 2, actEncode);
    EXPECT_EQ(data, "\x0C\x0D");
    // begin runs from the tail of the chain back to the head, code runs head to tail when
    // encoding, and end runs head to tail; the trailing digit in each entry is the action.
    EXPECT_EQ(log, (std::vector<std::string>{"B:begin0", "A:begin0", "A:code0", "B:code0", "A:end0", "B:end0"}));

    log.clear();
    a->ProcessBuffer(data.data(), 2, actDecode);
    EXPECT_EQ(data, "\x01\x02");
    // Decoding reverses only the code calls, B before A, so each link undoes its step in the
    // inverse order; begin and end keep the same order as when encoding.
    EXPECT_EQ(log, (std::vector<std::string>{"B:begin1", "A:begin1", "B:code1", "A:code1", "A:end1", "B:end1"}));

    // With non-commuting steps, the bytes show the order: encode is
    // flip(x + 1), decode undoes it in reverse.
    TRef<TCoreTest_Flipper> flip = NewProtection<TCoreTest_Flipper>();
    TRef<TCoreTest_Adder> add = NewProtection<TCoreTest_Adder>("", flip.get());
    std::string bytes = "\x7F";
    add->ProcessBuffer(bytes.data(), 1, actEncode);
    // The adder runs first, then the flipper: 0x7F + 1 = 0x80, and 0x80 XOR 0x80 = 0x00. Decoding
    // flips back to 0x80 and then subtracts 1 to get 0x7F.
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), (0x7F + 1) ^ 0x80);
    add->ProcessBuffer(bytes.data(), 1, actDecode);
    EXPECT_EQ(bytes, "\x7F");
}

TEST(CoreProtection, ActionSetLimitsCoding)
{
    TRef<TCoreTest_Adder> a = NewProtection<TCoreTest_Adder>();
    // Only the decode bit is kept, so encoding leaves the data untouched while decoding still
    // subtracts 1, turning 'a' into '`'.
    a->SetActionSet(ActionBit(actDecode));
    std::string data = "a";
    a->ProcessBuffer(data.data(), 1, actEncode);
    EXPECT_EQ(data, "a");
    a->ProcessBuffer(data.data(), 1, actDecode);
    EXPECT_EQ(data, "`");
    EXPECT_FALSE(a->HasAction(9));
    // An action number outside the known set maps to no bit, and HasAction is false for such a
    // number.
    EXPECT_EQ(ActionBit(8), 0);
}

TEST(CoreProtection, ProcessBufferEndsCodingWhenAChunkFails)
{
    std::vector<std::string> log;
    TRef<TCoreTest_Adder> a = NewProtection<TCoreTest_Adder>();
    a->Log = &log;
    // Making the first chunk throw shows that end is still called after begin, and the exception
    // reaches the caller as a std::runtime_error.
    a->FailAtChunk = 0;
    std::string data = "x";
    EXPECT_THROW(a->ProcessBuffer(data.data(), 1, actEncode), std::runtime_error);
    EXPECT_EQ(log, (std::vector<std::string>{"A:begin0", "A:end0"}));
    a->FailAtChunk = -1;
    // Once the failure is cleared, the same object codes again and returns the byte count, so the
    // earlier failure did not block later calls.
    EXPECT_EQ(a->ProcessBuffer(data.data(), 1, actEncode), 1);
}

// Builds the progress sequence a driver should report: one start call, one call per chunk with the
// running total, then a closing (0, 0). For total 0 it gives {(0, 0), (0, 0)}. For total 2 *
// kCodingChunkSize + 1 it gives the start, then kCodingChunkSize, 2 * kCodingChunkSize and the
// total, then (0, 0).
ProgressLog ExpectedProgress(int64_t total)
{
    ProgressLog expected{{0, total}};
    for (int64_t done = 0; done < total;) {
        // The last chunk is whatever is left, so a length that is not a multiple of the chunk size
        // ends with a shorter step.
        done += std::min<int64_t>(kCodingChunkSize, total - done);
        expected.emplace_back(done, total);
    }
    expected.emplace_back(0, 0);
    return expected;
}

class CoreStreamLengths : public ::testing::TestWithParam<int64_t> {};

// The drivers over lengths around the chunk size, each with its progress.
TEST_P(CoreStreamLengths, InPlaceAndIntoAnotherStream)
{
    const int64_t length = GetParam();
    const std::string plain = Pattern(length);
    TRef<TCoreTest_Adder> a = NewProtection<TCoreTest_Adder>();

    {
        SCOPED_TRACE("one stream, in place, whole stream");
        ProgressRecorder progress;
        TMemoryStream stream(plain);
        // Even with the position at the end, the -1 size codes the whole stream from its
        // beginning, as the view check shows.
        stream.SetPosition(stream.Size()); // Size < 0 starts from 0
        a->ProcessStream(&stream, nullptr, actEncode, -1);
        EXPECT_EQ(stream.View(), Added(plain, 1));
        EXPECT_EQ(progress.log, ExpectedProgress(length));
        // Every progress call names the coding object as its sender.
        for (TCryptObject* sender : progress.senders)
            EXPECT_EQ(sender, a.get());
    }
    {
        SCOPED_TRACE("into another stream");
        ProgressRecorder progress;
        TMemoryStream source(plain);
        TMemoryStream dest;
        // Coding into a separate stream leaves the source bytes unchanged.
        a->ProcessStream(&source, &dest, actEncode, source.Size());
        EXPECT_EQ(dest.View(), Added(plain, 1));
        EXPECT_EQ(source.View(), plain);
        EXPECT_EQ(progress.log, ExpectedProgress(length));
        // Passing the same stream as source and destination decodes in place and restores the
        // plain text.
        a->ProcessStream(&dest, &dest, actDecode, -1);
        EXPECT_EQ(dest.View(), plain);
    }
    {
        SCOPED_TRACE("calculate reads only");
        ProgressRecorder progress;
        TMemoryStream stream(plain);
        // Cleared so that only the chunks of this calculate run are counted.
        a->ChunkSizes.clear();
        a->ProcessStream(&stream, nullptr, actCalculate, -1);
        EXPECT_EQ(stream.View(), plain);
        EXPECT_EQ(progress.log, ExpectedProgress(length));
        int64_t sum = 0;
        for (int64_t n : a->ChunkSizes) {
            EXPECT_LE(n, kCodingChunkSize);
            sum += n;
        }
        EXPECT_EQ(sum, length);
        // The number of chunks is the length rounded up to whole chunks: 0 bytes give 0 chunks,
        // and kCodingChunkSize + 1 bytes give 2.
        EXPECT_EQ(a->ChunkSizes.size(), static_cast<std::size_t>((length + kCodingChunkSize - 1) / kCodingChunkSize));
    }
}

INSTANTIATE_TEST_SUITE_P(AroundTheChunk, CoreStreamLengths, ::testing::Values(0, 1, 8191, 8192, 8193));

TEST(CoreProtection, ProcessStreamSizeZero)
{
    std::vector<std::string> log;
    ProgressRecorder progress;
    TRef<TCoreTest_Adder> a = NewProtection<TCoreTest_Adder>();
    a->Log = &log;
    TMemoryStream stream(std::string_view("abc"));
    // A size of 0 codes nothing, but the call is still bracketed by begin and end and by a start
    // and a closing progress event; the position does not move.
    a->ProcessStream(&stream, nullptr, actEncode, 0);
    EXPECT_EQ(stream.View(), "abc");
    EXPECT_EQ(log, (std::vector<std::string>{"A:begin0", "A:end0"}));
    EXPECT_EQ(progress.log, (ProgressLog{{0, 0}, {0, 0}}));
    EXPECT_EQ(stream.Position(), 0);
}

TEST(CoreProtection, ProcessStreamStopsAtTheEndOfSource)
{
    TRef<TCoreTest_Adder> a = NewProtection<TCoreTest_Adder>();
    TMemoryStream source(std::string_view("abcdef"));
    source.SetPosition(2);
    TMemoryStream dest(std::string_view("0123456789"));
    dest.SetPosition(1);
    // The source has 4 bytes left from position 2, so the requested 100 shrinks to 4: "cdef" plus
    // 1 is "defg", written over dest from position 1.
    a->ProcessStream(&source, &dest, actEncode, 100); // from the current positions
    EXPECT_EQ(dest.View(), "0defg56789");
    EXPECT_EQ(source.View(), "abcdef");
}

TEST(CoreProtection, ProcessStreamWithoutSourceDoesNothing)
{
    std::vector<std::string> log;
    TRef<TCoreTest_Adder> a = NewProtection<TCoreTest_Adder>();
    a->Log = &log;
    // With no source, the driver returns before begin, so no log entry appears.
    a->ProcessStream(nullptr, nullptr, actEncode, -1);
    EXPECT_TRUE(log.empty());
}

TEST(CoreProtection, ProcessStreamEndsCodingWhenAChunkFails)
{
    std::vector<std::string> log;
    ProgressRecorder progress;
    TRef<TCoreTest_Adder> a = NewProtection<TCoreTest_Adder>();
    a->Log = &log;
    // Chunk 0 succeeds and chunk 1 throws, so exactly one chunk reaches dest before the failure.
    a->FailAtChunk = 1;
    TMemoryStream source(Pattern(3 * kCodingChunkSize));
    TMemoryStream dest;
    EXPECT_THROW(a->ProcessStream(&source, &dest, actEncode, -1), std::runtime_error);
    EXPECT_EQ(log.front(), "A:begin0");
    EXPECT_EQ(log.back(), "A:end0");
    // The closing (0, 0) progress event is still sent after the failure.
    EXPECT_EQ(progress.log.back(), (std::pair<int64_t, int64_t>{0, 0}));
    EXPECT_EQ(dest.Size(), kCodingChunkSize); // what was done before the failure
}

TEST(CoreProtection, ProcessString)
{
    std::vector<std::string> log;
    TRef<TCoreTest_Adder> a = NewProtection<TCoreTest_Adder>();
    a->Log = &log;
    // An empty text gives an empty result without coding.
    EXPECT_EQ(a->ProcessString("", actEncode, 1), "");
    EXPECT_EQ(a->ProcessString("", actDecode, 1), "");
    EXPECT_TRUE(log.empty());

    // Format 1 copies the bytes both ways.
    const std::string coded = a->ProcessString("abc", actEncode, 1);
    EXPECT_EQ(coded, "bcd");
    EXPECT_EQ(a->ProcessString(coded, actDecode, 1), "abc");
    const std::string binary("\x00\xFF\x10", 3);
    // The round trip keeps a zero byte and a 0xFF byte, so the string driver works on raw bytes of
    // a set length and does not stop at a NUL.
    EXPECT_EQ(a->ProcessString(a->ProcessString(binary, actEncode, 1), actDecode, 1), binary);
}

} // namespace
} // namespace morvel
