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
