// DDE mode and the macros of one instance over a bare window: when a macro
// waits, and how long a hidden instance stays.

#include "app/instances/dde_server.h"
#include "app/window/dde_service.h"
#include "app/window/instance_linger.h"
#include "app/window/job_control.h"
#include "app/dialogs/ui_hooks.h"
#include "app/core/viewing_core.h"
#include "components/widgets/window/form_placement.h"
#include "tests/app/shared_values.h"
#include "tests/components/scratch_folder.h"

#include <QDialog>
#include <QProgressBar>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

// A macro whose verb the service refuses, so each Execute call here returns an error reply and
// never starts a job.
const std::vector<std::string> kWrongVerb{"[rename(\"/a\")]"};

// Members are built in declaration order, so the scratch folder exists before both runtime folders
// are made inside it, and window, progress, core, jobs and linger all exist before the service
// that takes them.
class DdeService : public ::testing::Test {
protected:
    // The topic is served from a runtime folder of the test's own.
    ScratchFolder dir;
    MemoryRuntimeFolder runtime{dir / "run"};
    RuntimeFolderInUse runtimeInUse{dir / "run"};
    QWidget window;
    QProgressBar progress;
    TMvFormPlacement placement{&window};
    SharedValues map;
    TViewingCore core;
    std::vector<QString> messages;
    TJobControl jobs{core.Session(), window, progress, {}, [] { return nullptr; }};
    TLinger linger{window,
                   placement,
                   map,
                   {[] { return false; }, [] {}, [] {}, [] {}, [](const THandedOver&) {}, [](const THandedOver&) {}}};
    TDdeService dde{window, core, jobs, linger, [](const std::string&, const std::string&) { return false; }};

    void SetUp() override
    {
        placement.SetActive(false);
        map.instances = 1;
        // Every message goes into messages and is answered Ok, so nothing blocks; TearDown resets
        // the sink, since this lambda holds the fixture's this.
        SetMessageSink([this](const QString& text, QMessageBox::StandardButtons) {
            messages.push_back(text);
            return QMessageBox::Ok;
        });
        window.show();
    }
    void TearDown() override { SetMessageSink({}); }
};

TEST_F(DdeService, AMacroWaitsWhileADialogOfTheInstanceIsOpen)
{
    QDialog dialog(&window);
    // Starting from "none" tells a reply left unset apart from the nullopt that Execute returns.
    std::optional<std::string> reply = "none";
    // The macro runs inside exec()'s nested loop, while the dialog is open; rejecting it
    // afterwards lets exec() return.
    QTimer::singleShot(0, &dialog, [&] {
        reply = dde.Execute(kWrongVerb);
        dialog.reject();
    });
    dialog.exec();
    EXPECT_EQ(reply, std::nullopt) << "offered again later";
    EXPECT_TRUE(messages.empty());
}

TEST_F(DdeService, ACommandRestartsTheIdleCountOnlyInDdeMode)
{
    const std::optional<std::string> reply = dde.Execute(kWrongVerb);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->rfind("ERR Wrong DDE message! ", 0), 0u) << *reply;
    EXPECT_FALSE(dde.IdleTimer().isActive()) << "a window the user started stays";

    dde.EnterMode();
    // Stopping the timer after EnterMode means the next check can only pass if Execute itself
    // restarted it.
    dde.IdleTimer().stop();
    dde.Execute(kWrongVerb);
    EXPECT_TRUE(dde.IdleTimer().isActive()) << "the count starts anew after every command";
}

TEST_F(DdeService, AMacroToALingeringInstanceKeepsItHiddenToServe)
{
    // A minute-long interval keeps the linger timer from firing during the test.
    linger.Timer().setInterval(60000);
    // The close is refused, which leaves the window hidden and lingering.
    ASSERT_FALSE(linger.CloseQuery());
    ASSERT_TRUE(window.isHidden());
    dde.Execute(kWrongVerb);
    EXPECT_TRUE(dde.Mode());
    EXPECT_FALSE(linger.Timer().isActive());
    EXPECT_FALSE(TInstanceHandOver(map).Lingering());
    EXPECT_TRUE(dde.IdleTimer().isActive()) << "it ends a while after its last macro";
    EXPECT_TRUE(window.isHidden());
}

TEST_F(DdeService, AWakeSetsTheModeAndOnlyDdeModeEndsWhenIdle)
{
    dde.Woken(false);
    EXPECT_FALSE(dde.Mode());
    EXPECT_FALSE(dde.IdleTimer().isActive());
    // Outside DDE mode the idle end leaves the window shown.
    dde.IdleOver();
    EXPECT_TRUE(window.isVisible()) << "a window of the user's does not end by itself";

    dde.Woken(true);
    EXPECT_TRUE(dde.Mode());
    EXPECT_TRUE(dde.IdleTimer().isActive());
    // The socket exists as soon as Woken(true) returns, with no run of the event loop.
    EXPECT_TRUE(fs::exists(DdeSocketPath(DdeServiceName(), kDdeTopic))) << "served before the start sends its macro";
}

} // namespace
} // namespace morvel::test
