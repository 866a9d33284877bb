// The scope guard: its action runs on every way out, and an error of the
// action never hides the error that is leaving the scope.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "crypto/scope_exit.h"

namespace morvel {
namespace {

TEST(ScopeExit, RunsOnceOnANormalExit)
{
    int runs = 0;
    {
        const TScopeExit leave([&] { ++runs; });
        EXPECT_EQ(runs, 0);
    }
    EXPECT_EQ(runs, 1);
}

TEST(ScopeExit, RunsWhenAnExceptionLeaves)
{
    int runs = 0;
    EXPECT_THROW(
        {
            const TScopeExit leave([&] { ++runs; });
            throw std::runtime_error("first");
        },
        std::runtime_error);
    EXPECT_EQ(runs, 1);
}

TEST(ScopeExit, AnErrorOfTheActionReachesTheCallerOnANormalExit)
{
    const auto leaveNormally = [] { const TScopeExit leave([] { throw std::runtime_error("action"); }); };
    EXPECT_THROW(leaveNormally(), std::runtime_error);
}

TEST(ScopeExit, TheFirstErrorWinsOverAnErrorOfTheAction)
{
    std::string caught;
    try {
        const TScopeExit leave([] { throw std::logic_error("action"); });
        throw std::runtime_error("first");
    } catch (const std::exception& e) {
        caught = e.what();
    }
    EXPECT_EQ(caught, "first");
}

TEST(ScopeExit, NestedGuardsRunInnermostFirst)
{
    std::vector<int> order;
    {
        const TScopeExit outer([&] { order.push_back(1); });
        const TScopeExit inner([&] { order.push_back(2); });
    }
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
}

TEST(ScopeExit, AGuardMadeWhileUnwindingStillPassesErrorsOfItsOwnScope)
{
    // A guard in a destructor that runs during unwinding has a scope of its
    // own: an error of its action goes to that scope, not into the void.
    struct TInDestructor {
        std::string* Seen;
        ~TInDestructor()
        {
            try {
                const TScopeExit leave([] { throw std::runtime_error("inner"); });
            } catch (const std::exception& e) {
                *Seen = e.what();
            }
        }
    };
    std::string seen;
    EXPECT_THROW(
        {
            const TInDestructor watcher{&seen};
            throw std::logic_error("outer");
        },
        std::logic_error);
    EXPECT_EQ(seen, "inner");
}

TEST(CleanupQuietly, SwallowsTheErrorOfTheCleanup)
{
    bool ran = false;
    CleanupQuietly([&] {
        ran = true;
        throw std::runtime_error("second");
    });
    EXPECT_TRUE(ran);
}

} // namespace
} // namespace morvel
