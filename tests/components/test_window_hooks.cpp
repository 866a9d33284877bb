/*
 * Tests the widget hook registry and the TMvWindowHook component built on it. A handler is a
 * function plus an object pointer. It is added to a widget with hoBeforeMsg, to run before the
 * widget's own event handling, or with hoAfterMsg, to run after it. The probes go through
 * sendEvent, and each party appends its name to the global calls log, so the order of the log
 * shows the order of dispatch. IsHooked reports whether a widget still has any registration.
 */
#include "components/widgets/window/window_hooks.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvel {
namespace {

// A private user event type, so events that Qt sends on its own never reach the log.
const auto kProbe = static_cast<QEvent::Type>(QEvent::User + 17);

// Cleared by sendProbe and by TearDown, so each expectation covers only the latest probe.
std::vector<std::string> calls;

// Records the probe events it handles itself.
class ProbeWidget : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Logs "control" before handing the event on, which marks where the widget's own handling ran
    // relative to the hooks.
    bool event(QEvent* event) override
    {
        if (event->type() == kProbe)
            calls.push_back("control");
        return QWidget::event(event);
    }
};

struct Recorder {
    std::string name;
    bool handles = false;
};

// Returns true only for the probe, and only when handles is set. A true return from a
// before-handler stops the rest of the dispatch.
bool record(void* object, QEvent& event)
{
    const auto* recorder = static_cast<Recorder*>(object);
    if (event.type() == kProbe)
        calls.push_back(recorder->name);
    return event.type() == kProbe && recorder->handles;
}

// Every call builds a new pair. Because removal with such a pair succeeds, registrations are
// matched by function and object values, not by the pair's identity.
TMvHookHandler handlerOf(Recorder& recorder)
{
    return {&record, &recorder};
}

// sendEvent delivers synchronously, so the log is complete when this returns.
void sendProbe(QWidget& widget)
{
    calls.clear();
    QEvent probe(kProbe);
    QCoreApplication::sendEvent(&widget, &probe);
}

class WindowHooksTest : public ::testing::Test {
protected:
    void TearDown() override { calls.clear(); }
};

TEST_F(WindowHooksTest, ChainsRunAroundTheControl)
{
    ProbeWidget window;
    ProbeWidget child(&window);
    Recorder before{"before"}, after{"after"};
    // Both a top-level window and a child widget are checked; the streamed isWindow() tells which
    // one failed.
    for (ProbeWidget* widget : {&window, &child}) {
        // The after-handler is registered first, yet it logs last: the chain it joins, not the
        // order of registration, decides when it runs.
        ASSERT_TRUE(AddHookHandler(widget, handlerOf(after), hoAfterMsg));
        ASSERT_TRUE(AddHookHandler(widget, handlerOf(before), hoBeforeMsg));
        sendProbe(*widget);
        EXPECT_EQ(calls, (std::vector<std::string>{"before", "control", "after"})) << widget->isWindow();
        EXPECT_TRUE(RemoveHookHandler(widget, handlerOf(after), hoAfterMsg));
        EXPECT_TRUE(RemoveHookHandler(widget, handlerOf(before), hoBeforeMsg));
    }
}

TEST_F(WindowHooksTest, HandledBeforeKeepsTheEventFromAllOthers)
{
    ProbeWidget window;
    Recorder first{"first", true}, second{"second"}, after{"after"};
    AddHookHandler(&window, handlerOf(first), hoBeforeMsg);
    AddHookHandler(&window, handlerOf(second), hoBeforeMsg);
    AddHookHandler(&window, handlerOf(after), hoAfterMsg);
    sendProbe(window);
    // The first before-handler claims the event, so the second handler, the widget and the
    // after-chain all miss it. This also shows that before-handlers run in the order they were
    // registered.
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
    RemoveHookHandler(&window, handlerOf(first), hoBeforeMsg);
    RemoveHookHandler(&window, handlerOf(second), hoBeforeMsg);
    RemoveHookHandler(&window, handlerOf(after), hoAfterMsg);
}

TEST_F(WindowHooksTest, TwiceAddedRunsTwiceAndOneRemovalTakesOne)
{
    ProbeWidget window;
    Recorder twice{"twice"};
    AddHookHandler(&window, handlerOf(twice), hoBeforeMsg);
    AddHookHandler(&window, handlerOf(twice), hoBeforeMsg);
    sendProbe(window);
    EXPECT_EQ(calls, (std::vector<std::string>{"twice", "twice", "control"}));
    RemoveHookHandler(&window, handlerOf(twice), hoBeforeMsg);
    sendProbe(window);
    EXPECT_EQ(calls, (std::vector<std::string>{"twice", "control"}));
    EXPECT_TRUE(TMvWndProcHook::Instance().IsHooked(&window));
    RemoveHookHandler(&window, handlerOf(twice), hoBeforeMsg);
    // Only the removal of the last registration unhooks the widget.
    EXPECT_FALSE(TMvWndProcHook::Instance().IsHooked(&window));
    sendProbe(window);
    EXPECT_EQ(calls, std::vector<std::string>{"control"});
}

TEST_F(WindowHooksTest, RefusedRegistrations)
{
    ProbeWidget window;
    Recorder recorder{"r"};
    EXPECT_FALSE(AddHookHandler(nullptr, handlerOf(recorder), hoBeforeMsg));
    EXPECT_FALSE(AddHookHandler(&window, TMvHookHandler{nullptr, &recorder}, hoBeforeMsg));
    EXPECT_FALSE(RemoveHookHandler(&window, handlerOf(recorder), hoBeforeMsg));
}

struct SelfRemover {
    QWidget* widget;
    int runs = 0;
};

bool removeItself(void* object, QEvent& event)
{
    auto* self = static_cast<SelfRemover*>(object);
    if (event.type() == kProbe) {
        ++self->runs;
        // Removes itself during dispatch, using the same pair it was added with.
        RemoveHookHandler(self->widget, {&removeItself, self}, hoBeforeMsg);
    }
    return false;
}

TEST_F(WindowHooksTest, HandlerMayUnregisterItself)
{
    ProbeWidget window;
    SelfRemover remover{&window};
    Recorder next{"next"};
    AddHookHandler(&window, {&removeItself, &remover}, hoBeforeMsg);
    AddHookHandler(&window, handlerOf(next), hoBeforeMsg);
    sendProbe(window);
    sendProbe(window);
    EXPECT_EQ(remover.runs, 1);
    // The log holds only the second probe: "next" still ran on the first pass after the removal,
    // and the removed handler did not run again.
    EXPECT_EQ(calls, (std::vector<std::string>{"next", "control"}));
    RemoveHookHandler(&window, handlerOf(next), hoBeforeMsg);
}

TEST_F(WindowHooksTest, DestroyedControlDropsItsHooks)
{
    Recorder recorder{"r"};
    auto* window = new ProbeWidget;
    AddHookHandler(window, handlerOf(recorder), hoBeforeMsg);
    TMvWindowHook hook(nullptr);
    hook.SetControl(window);
    // No removal happens before the delete; destroying the widget must drop its registrations and
    // clear the component's control pointer.
    delete window;
    EXPECT_FALSE(TMvWndProcHook::Instance().IsHooked(window));
    EXPECT_EQ(hook.Control(), nullptr);
}

// The after-chain sees what the window decided.
TEST_F(WindowHooksTest, AfterHandlerSeesTheWindowsAnswer)
{
    class Refusing : public QWidget {
    protected:
        void closeEvent(QCloseEvent* event) override { event->ignore(); }
    } window;
    // Starts as true, so the check passes only if the callback ran and saw the close refused.
    bool seenAccepted = true;
    TMvWindowHook hook(&window);
    hook.SetControl(&window);
    hook.SetAfterMessage([&](QObject*, QEvent& message, bool&) {
        if (message.type() == QEvent::Close)
            seenAccepted = message.isAccepted();
    });
    window.show();
    // close() returns false because closeEvent ignored the event, and the after-hook sees that
    // same answer.
    EXPECT_FALSE(window.close());
    EXPECT_FALSE(seenAccepted);
    EXPECT_TRUE(window.isVisible());
}

// Filters installed on a window before it was hooked still get its events.
TEST_F(WindowHooksTest, EarlierEventFiltersStillSeeEvents)
{
    class Counter : public QObject {
    public:
        int probes = 0;

    protected:
        bool eventFilter(QObject*, QEvent* event) override
        {
            probes += event->type() == kProbe;
            // Returns false so the probe continues on to the widget and the hooks.
            return false;
        }
    } counter;
    ProbeWidget window;
    window.installEventFilter(&counter);
    Recorder after{"after"};
    AddHookHandler(&window, handlerOf(after), hoAfterMsg);
    sendProbe(window);
    // A count of exactly one shows that hooking neither hides the event from the earlier filter
    // nor delivers it twice.
    EXPECT_EQ(counter.probes, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"control", "after"}));
    RemoveHookHandler(&window, handlerOf(after), hoAfterMsg);
}

TEST_F(WindowHooksTest, ComponentRegistersOncePerAssignedEvent)
{
    ProbeWidget window;
    TMvWindowHook hook(&window);
    hook.SetControl(&window);
    hook.SetBeforeMessage([](QObject* sender, QEvent& message, bool&) {
        if (message.type() == kProbe)
            calls.push_back(sender != nullptr ? "before" : "?");
    });
    hook.SetAfterMessage([](QObject*, QEvent& message, bool&) {
        if (message.type() == kProbe)
            calls.push_back("after");
    });
    // While the component is inactive, no registration exists at all.
    hook.SetActive(false);
    sendProbe(window);
    EXPECT_EQ(calls, std::vector<std::string>{"control"});
    EXPECT_FALSE(TMvWndProcHook::Instance().IsHooked(&window));
    hook.SetActive(true);
    // A repeated activation must not register twice; a second registration would log "before"
    // twice.
    hook.SetActive(true);
    sendProbe(window);
    EXPECT_EQ(calls, (std::vector<std::string>{"before", "control", "after"}));

    // An empty callback withdraws the after registration.
    hook.SetAfterMessage({});
    sendProbe(window);
    EXPECT_EQ(calls, (std::vector<std::string>{"before", "control"}));

    // Setting handled in the before-callback suppresses both the widget's handling and the
    // after-callback.
    hook.SetBeforeMessage([](QObject*, QEvent& message, bool& handled) { handled = message.type() == kProbe; });
    sendProbe(window);
    EXPECT_TRUE(calls.empty());

    // Dropping the control unhooks the widget.
    hook.SetControl(nullptr);
    EXPECT_FALSE(TMvWndProcHook::Instance().IsHooked(&window));
}

} // namespace
} // namespace morvel
