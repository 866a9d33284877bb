// The linger of the last instance and its coming back, over a bare window
// and the shared values alone.

#include "app/window/instance_linger.h"
#include "app/dialogs/ui_hooks.h"
#include "components/widgets/window/form_placement.h"
#include "tests/app/shared_values.h"

#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace morvel::test {
namespace {

// Each test gets a shown bare window, shared values counting one instance, and a TLinger whose
// hooks only count calls or record offers, so a test drives CloseQuery, ValuesChanged, End, Leave
// or HandOver and then reads the counters.
class Linger : public ::testing::Test {
protected:
    QWidget window;
    TMvFormPlacement placement{&window};
    SharedValues map;
    // The answer of the first hook; the case table turns it off to show that an instance that
    // never read the settings saves none.
    bool settingsRead = true;
    int saves = 0;
    int clears = 0;
    int fullScreenLeft = 0;
    std::optional<TOfferState> answerWhenPrepared; // the start's view while the instance gets ready
    // The offer last passed to the wake hook; empty means nothing woke the instance.
    std::optional<THandedOver> woken;
    // Texts that reached the message sink, in order; the failing-save test reads them.
    std::vector<QString> messages;
    std::unique_ptr<TLinger> linger;

    void SetUp() override
    {
        placement.SetActive(false);
        // One instance makes this the last one, so a close request lingers instead of closing.
        map.instances = 1;
        // The sink records each text and answers Ok, so no dialog waits for a user; TearDown
        // clears it again.
        SetMessageSink([this](const QString& text, QMessageBox::StandardButtons) {
            messages.push_back(text);
            return QMessageBox::Ok;
        });
        linger = std::make_unique<TLinger>(window, placement, map,
                                           TLinger::THooks{[this] { return settingsRead; }, [this] { ++saves; },
                                                           [this] { ++clears; }, [this] { ++fullScreenLeft; },
                                                           [this](const THandedOver& offer) {
                                                               // Asks the shared values for the offer's state while
                                                               // the instance is still getting ready; the first
                                                               // test expects Waiting here and Taken only once the
                                                               // wake is done.
                                                               answerWhenPrepared =
                                                                   TInstanceHandOver(map).Answer(offer.OfferedBy);
                                                           },
                                                           [this](const THandedOver& offer) { woken = offer; }});
        // A minute's linger: the timer stays active through a test without firing, while the case
        // table sets its own lengths.
        linger->Timer().setInterval(60000);
        window.show();
    }
    void TearDown() override { SetMessageSink({}); }
};

TEST_F(Linger, TheLastInstanceHidesAndComesBackShownWithTheFileOffered)
{
    window.setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(linger->CloseQuery());
    EXPECT_TRUE(window.isHidden());
    EXPECT_FALSE(window.windowState().testFlag(Qt::WindowMinimized)) << "a minimised hint would map it iconic again";
    EXPECT_EQ(clears, 1) << "a closed window shows nothing";
    EXPECT_TRUE(TInstanceHandOver(map).Lingering());
    EXPECT_TRUE(linger->Timer().isActive());
    EXPECT_EQ(saves, 0) << "the settings wait for the real end";

    // The new start counts itself, so two instances share the block while the offer is made.
    map.instances = 2;
    TInstanceHandOver start(map);
    // The second value names the offer; Answer gets its state back by that same name.
    start.Offer("/pics/a.jpg", "42");
    linger->ValuesChanged();
    EXPECT_EQ(answerWhenPrepared, TOfferState::Waiting) << "ready before the start hears";
    EXPECT_EQ(start.Answer("42"), TOfferState::Taken);
    EXPECT_FALSE(linger->Timer().isActive());
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.windowState().testFlag(Qt::WindowMinimized));
    EXPECT_EQ(fullScreenLeft, 1);
    ASSERT_TRUE(woken.has_value());
    EXPECT_EQ(woken->Argument, "/pics/a.jpg");
    EXPECT_TRUE(woken->View);
}

TEST_F(Linger, ADdeHandOverServesHidden)
{
    ASSERT_FALSE(linger->CloseQuery());
    TInstanceHandOver start(map);
    start.Offer("-DDE", "42");
    linger->ValuesChanged();
    EXPECT_EQ(start.Answer("42"), TOfferState::Taken);
    EXPECT_TRUE(window.isHidden());
    ASSERT_TRUE(woken.has_value());
    EXPECT_TRUE(woken->Dde);
}

TEST_F(Linger, ChangesWhileRunningWakeNothing)
{
    // No CloseQuery came first, so the instance is still running and a change in the shared values
    // is no offer to it.
    linger->ValuesChanged();
    EXPECT_FALSE(woken.has_value());
    EXPECT_FALSE(linger->Leave()) << "it did not linger";
}

TEST_F(Linger, AMacroLeavesTheLingerHidden)
{
    ASSERT_FALSE(linger->CloseQuery());
    EXPECT_TRUE(linger->Leave());
    EXPECT_FALSE(linger->Timer().isActive());
    EXPECT_FALSE(TInstanceHandOver(map).Lingering());
    EXPECT_TRUE(window.isHidden());
}

TEST_F(Linger, TheSettingsAreSavedOncePerEndingByTheLastInstanceThatReadThem)
{
    struct Case {
        int instances;
        bool read;
        int linger;    // the linger's length; 0 ends at once
        bool canClose; // what the close request comes to
        int saves;     // after the close and a second pass of the ending
        const char* why;
    };
    // clang-format off
    const Case cases[] = {
        {1, true,  0,     true,  1, "the last instance without a linger saves on its way out, once"},
        {2, true,  0,     true,  0, "an instance that closes while others run saves nothing"},
        {1, false, 0,     true,  0, "an instance that never read the settings has none to write"},
        {1, true,  60000, false, 1, "a lingering instance saves when the ending passes again (a signal)"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // SetUp builds a fresh TLinger and shows the window again for each case, but leaves the
        // counters alone, so saves is zeroed by hand.
        SetUp();
        map.instances = c.instances;
        settingsRead = c.read;
        saves = 0;
        linger->Timer().setInterval(c.linger);
        EXPECT_EQ(linger->CloseQuery(), c.canClose) << c.why;
        // A second pass of the ending: in the lingering case the close query saved nothing and
        // this pass saves once.
        linger->End(false);
        EXPECT_EQ(saves, c.saves) << c.why;
    }
}

TEST_F(Linger, AWokenInstanceSavesAgainAtItsNextEnding)
{
    // The first ending saves; after a linger and a wake by an offer with an empty argument, the
    // next ending saves again, so saves reaches 2.
    linger->End(false);
    ASSERT_EQ(saves, 1);
    ASSERT_FALSE(linger->CloseQuery());
    TInstanceHandOver(map).Offer("", "42");
    linger->ValuesChanged();
    linger->End(false);
    EXPECT_EQ(saves, 2);
}

TEST_F(Linger, ASaveThatFailsIsShownAndTheEndGoesOn)
{
    // Its own TLinger, whose save hook throws; the exception text is what the sink receives.
    TLinger failing(window, placement, map,
                    {[] { return true; }, [] { throw std::runtime_error("cannot write Morvel.ini"); }, [] {}, [] {},
                     [](const THandedOver&) {}, [](const THandedOver&) {}});
    failing.End(false);
    EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("cannot write Morvel.ini")});
    // The ending passes again, but the save that failed counted as the ending's one save, so no
    // second message appears.
    failing.End(false);
    EXPECT_EQ(messages.size(), 1u) << "the first save of an ending is the one, also when it failed";
}

TEST_F(Linger, AStartHandsOverToTheLingeringInstance)
{
    // Marks an instance as lingering in the shared values, so this start's HandOver finds one to
    // offer its file to.
    TInstanceHandOver(map).Linger();
    map.instances = 2;
    // The lingering instance answers from its event loop while this start waits.
    QTimer::singleShot(0, &window, [this] {
        TInstanceHandOver lingering(map);
        // Accepts whatever the start has just offered, which lets HandOver return.
        lingering.Accept(lingering.Offered());
    });
    EXPECT_TRUE(linger->HandOver({QStringLiteral("/pics/a.jpg")}));
    EXPECT_TRUE(linger->HandedOver());
    EXPECT_TRUE(linger->CloseQuery()) << "a handed-over start closes at once";
    linger->End(false);
    EXPECT_EQ(saves, 0);
}

TEST_F(Linger, AStartWithoutALingeringInstanceRunsOnItsOwn)
{
    // Nothing lingers in these shared values, so the start keeps its file and runs alone.
    EXPECT_FALSE(linger->HandOver({QStringLiteral("/pics/a.jpg")}));
    EXPECT_FALSE(linger->HandedOver());
}

} // namespace
} // namespace morvel::test
