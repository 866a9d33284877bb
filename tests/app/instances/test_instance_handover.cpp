// The hand-over between instances without widgets or a shared map: both
// sides run over one set of values, as two instances over the map.

#include "app/instances/instance_handover.h"
#include "tests/app/shared_values.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace morvel::test {
namespace {

TEST(InstanceHandOver, AnOfferTakenIsAnsweredToItsOwnStartOnly)
{
    SharedValues map;
    TInstanceHandOver lingering(map);
    TInstanceHandOver start(map);
    map.values["Taken"] = "41"; // the answer to an earlier start
    lingering.Linger();
    ASSERT_TRUE(start.Lingering());

    start.Offer("/pics/a.jpg", "42");
    EXPECT_EQ(start.Answer("42"), TOfferState::Waiting) << "an old answer is not this offer's";
    const THandedOver offer = lingering.Offered();
    EXPECT_EQ(offer.Argument, "/pics/a.jpg");
    EXPECT_EQ(offer.OfferedBy, "42");
    EXPECT_EQ(start.Answer("42"), TOfferState::Waiting) << "read, not yet taken";
    lingering.Accept(offer);
    EXPECT_EQ(start.Answer("42"), TOfferState::Taken);
    EXPECT_EQ(start.Answer("43"), TOfferState::Waiting) << "another start's offer stays open";
    EXPECT_FALSE(start.Lingering()) << "the lingering instance is back";
    EXPECT_EQ(lingering.Offered().Argument, "") << "an argument is taken once";
}

TEST(InstanceHandOver, AnUnansweredOfferIsWithdrawn)
{
    SharedValues map;
    TInstanceHandOver start(map);
    TInstanceHandOver(map).Linger();
    start.Offer("/a.txt", "42");
    map.instances = 1; // the lingering instance ended meanwhile
    EXPECT_EQ(start.Answer("42"), TOfferState::Unanswered);
    start.Withdraw();
    EXPECT_EQ(TInstanceHandOver(map).Offered().Argument, "") << "no later instance takes a stale argument";
    EXPECT_EQ(TInstanceHandOver(map).Offered().OfferedBy, "");
}

struct OfferCase {
    const char* argument;
    bool dde;
    bool view;
    const char* why;
};

TEST(InstanceHandOver, TheArgumentSaysHowTheLingeringInstanceWakes)
{
    // clang-format off
    const OfferCase cases[] = {
        {"/a.jpg",               false, true,  "a file is shown"},
        {"-DDE [encrypt(\"/a\")]", true,  false, "a DDE start is served hidden"},
        {"-DDE",                 true,  false, "the bare switch too"},
        {"-other",               false, false, "another switch only brings the window back"},
        {"",                     false, false, "a start without an argument only brings it back"},
    };
    // clang-format on
    for (const OfferCase& c : cases) {
        SCOPED_TRACE(c.why);
        SharedValues map;
        TInstanceHandOver(map).Offer(c.argument, "7");
        const THandedOver offer = TInstanceHandOver(map).Offered();
        EXPECT_EQ(offer.Argument, c.argument);
        EXPECT_EQ(offer.Dde, c.dde);
        EXPECT_EQ(offer.View, c.view);
    }
}

// The values are lines: what a name holds must not end or break its line.
TEST(InstanceHandOver, AnyNameTheFileSystemAllowsIsHandedOverWhole)
{
    // clang-format off
    const char* const names[] = {
        "/files/a\nb.txt",         // a line end would leave "/files/a"
        "/files/a\r\nb.txt",
        "/files/100%.txt",
        "/files/%0A and %25.txt",  // what the line ends are written as
        "/files/EXITING=TRUE\nPW=x", // no value of its own
        "/files/caf\xe9 \x01\x7f.txt",
    };
    // clang-format on
    for (const char* name : names) {
        SCOPED_TRACE(name);
        SharedValues map;
        TInstanceHandOver(map).Linger();
        ASSERT_TRUE(TInstanceHandOver(map).Offer(name, "7"));
        EXPECT_EQ(map.values["Param1"].find_first_of("\r\n"), std::string::npos) << "one line";
        const THandedOver offer = TInstanceHandOver(map).Offered();
        EXPECT_EQ(offer.Argument, name);
        EXPECT_TRUE(offer.View);
        EXPECT_EQ(map.values.count("PW"), 0u);
    }
}

// A path of thousands of bytes does not fit in the shared block: the start
// shows the file itself, and the lingering instance is left as it was.
TEST(InstanceHandOver, AnArgumentTooLargeIsNotOffered)
{
    SharedValues map;
    map.room = 4000;
    map.values["PW"] = "secret";
    map.values["Taken"] = "41";
    TInstanceHandOver(map).Linger();
    const auto before = map.values;
    const int publishedBefore = map.published;
    EXPECT_FALSE(TInstanceHandOver(map).Offer("/" + std::string(4042, 'n'), "42"));
    EXPECT_EQ(map.values, before);
    EXPECT_EQ(map.published, publishedBefore);
    EXPECT_TRUE(TInstanceHandOver(map).Lingering());
    EXPECT_TRUE(TInstanceHandOver(map).Offer("/" + std::string(3000, 'n'), "42")) << "one that fits is offered";
}

struct LastCase {
    bool open;
    int instances;
    bool last;
    const char* why;
};

TEST(InstanceHandOver, OnlyTheLastInstanceLingers)
{
    // clang-format off
    const LastCase cases[] = {
        {true,  1, true,  "alone in the map"},
        {true,  2, false, "another instance keeps the password"},
        {false, 2, true,  "without the map every instance is alone"},
    };
    // clang-format on
    for (const LastCase& c : cases) {
        SCOPED_TRACE(c.why);
        SharedValues map;
        map.open = c.open;
        map.instances = c.instances;
        EXPECT_EQ(TInstanceHandOver(map).LastInstance(), c.last);
    }
}

TEST(InstanceHandOver, WithoutTheMapNothingIsPublished)
{
    SharedValues map;
    map.open = false;
    TInstanceHandOver handOver(map);
    handOver.Linger();
    handOver.StopLingering();
    EXPECT_EQ(map.published, 0);
    EXPECT_FALSE(handOver.Lingering());
}

struct ArgumentCase {
    std::string first;
    std::string handed;
    const char* why;
};

TEST(InstanceHandOver, ARelativeNameIsHandedOverAbsolute)
{
    const std::string here = std::filesystem::current_path().string();
    // clang-format off
    const ArgumentCase cases[] = {
        {"/abs/a.jpg", "/abs/a.jpg",     "an absolute name as it stands"},
        {"-DDE x",     "-DDE x",         "a switch as it stands"},
        {"",           "",               "no argument"},
        {"a.jpg",      here + "/a.jpg", "the other instance runs in another folder"},
    };
    // clang-format on
    for (const ArgumentCase& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(TInstanceHandOver::HandedArgument(c.first), c.handed);
    }
}

} // namespace
} // namespace morvel::test
