/*
 * Lets any number of handlers watch or consume a widget's events through one process-wide event
 * filter instead of a subclass. AddHookHandler and RemoveHookHandler forward to the TMvWndProcHook
 * singleton. Per widget it keeps two chains of shared nodes. It installs itself as the widget's
 * filter on the first Add, and drops the widget when both chains are empty or the widget is
 * destroyed. eventFilter runs the before-chain; when after-handlers exist, it delivers the event
 * to the widget itself, runs the after-chain on the result and reports the event as handled.
 * TMvWindowHook turns one widget's two chains into two std::function events, registered only while
 * active.
 */
#include "components/widgets/window/window_hooks.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace morvel {

bool AddHookHandler(QWidget* control, TMvHookHandler handler, TMvHookOrder order)
{
    return TMvWndProcHook::Instance().Add(control, handler, order);
}

bool RemoveHookHandler(QWidget* control, TMvHookHandler handler, TMvHookOrder order)
{
    return TMvWndProcHook::Instance().Remove(control, handler, order);
}

// --- TMvWndProcHook ---------------------------------------------------------

TMvWndProcHook& TMvWndProcHook::Instance()
{
    // Built with new rather than std::make_unique because the constructor is private; created on
    // first call and destroyed at program exit.
    static const std::unique_ptr<TMvWndProcHook> instance(new TMvWndProcHook);
    return *instance;
}

TMvWndProcHook::~TMvWndProcHook()
{
    // Only widgets still alive are left: each destroyed one unhooked itself.
    for (const auto& [control, infos] : hooks_) {
        disconnect(infos->Destroyed);
        // The const_cast is needed because the map keys are const QObject*.
        const_cast<QObject*>(control)->removeEventFilter(this);
    }
}

bool TMvWndProcHook::Add(QWidget* control, TMvHookHandler handler, TMvHookOrder order)
{
    if (control == nullptr || handler.Code == nullptr)
        return false;
    auto found = hooks_.find(control);
    if (found == hooks_.end()) {
        auto infos = std::make_shared<TMvHookInfos>();
        // The lambda erases by the QObject* that destroyed hands over, which matches the key
        // stored here; dropping the entry does not free the infos while a running dispatch holds a
        // copy.
        infos->Destroyed = connect(control, &QObject::destroyed, this, [this](QObject* gone) { hooks_.erase(gone); });
        found = hooks_.emplace(control, std::move(infos)).first;
        // Installed only when the widget's entry is first created, so the filter is on each widget
        // at most once.
        control->installEventFilter(this);
    }
    // Appended at the end, so handlers run in registration order; a duplicate gets its own node.
    found->second->Chains[order].push_back(std::make_shared<TNode>(TNode{handler}));
    return true;
}

bool TMvWndProcHook::Remove(QWidget* control, TMvHookHandler handler, TMvHookOrder order)
{
    if (control == nullptr || handler.Code == nullptr)
        return false;
    const auto found = hooks_.find(control);
    if (found == hooks_.end())
        return false;
    auto& infos = *found->second;
    auto& chain = infos.Chains[order];
    for (auto node = chain.begin(); node != chain.end(); ++node) {
        // Equality compares both Code and Object, so one object's two trampolines stay distinct.
        if ((*node)->Handler == handler) {
            // A dispatch running now holds its own copy of the chain.
            (*node)->Removed = true;
            // The Removed flag lives in the shared node, so copies of the chain in a running
            // dispatch see it and runChain skips the node.
            chain.erase(node);
            break;
        }
    }
    // Checked even when no node matched; the result is true whenever the widget was hooked, found
    // or not.
    if (infos.Chains[hoBeforeMsg].empty() && infos.Chains[hoAfterMsg].empty())
        unhook(control);
    return true;
}

void TMvWndProcHook::unhook(QObject* control)
{
    const auto found = hooks_.find(control);
    if (found == hooks_.end())
        return;
    disconnect(found->second->Destroyed);
    control->removeEventFilter(this);
    hooks_.erase(found);
}

bool TMvWndProcHook::IsHooked(const QObject* control) const
{
    return hooks_.count(control) != 0;
}

bool TMvWndProcHook::runChain(const std::vector<std::shared_ptr<TNode>>& chain, QEvent& event)
{
    for (const auto& node : chain)
        if (!node->Removed && node->Handler.Code(node->Handler.Object, event))
            return true;
    return false;
}

bool TMvWndProcHook::eventFilter(QObject* watched, QEvent* event)
{
    const auto found = hooks_.find(watched);
    // The event this filter is re-sending passes straight on to the widget's other filters and its
    // own handler.
    if (found == hooks_.end() || found->second->Redispatching == event)
        return false;
    // Copies: handlers may register or unregister while they run.
    const std::shared_ptr<TMvHookInfos> infos = found->second;
    const auto before = infos->Chains[hoBeforeMsg];
    if (runChain(before, *event))
        return true;
    // Without after-handlers, false lets Qt continue its normal delivery and no second delivery
    // happens.
    if (infos->Chains[hoAfterMsg].empty())
        return false;

    const auto after = infos->Chains[hoAfterMsg];
    // Detects destruction of the widget during delivery; the after-chain is then skipped.
    const QPointer<QObject> control(watched);
    if (static_cast<QWidget*>(watched)->isWindow()) {
        // Through the whole delivery again, so that event filters installed
        // before the hook see the event; this filter lets it pass.
        QEvent* const outer = infos->Redispatching;
        // The outer value is saved and restored so that a nested redispatch of another event
        // leaves this one marked afterwards.
        infos->Redispatching = event;
        QCoreApplication::sendEvent(watched, event);
        infos->Redispatching = outer;
    } else {
        // Input events would travel up to the parents a second time.
        watched->event(event);
    }
    if (control)
        runChain(after, *event);
    // The filter has already delivered the event, so true keeps Qt from delivering it a second
    // time.
    return true;
}

// --- TMvWindowHook ----------------------------------------------------------

TMvWindowHook::TMvWindowHook(QObject* owner) : QObject(owner)
{}

TMvWindowHook::~TMvWindowHook()
{
    // Unregisters both trampolines before the object goes, so no dispatch calls into a destroyed
    // hook.
    SetActive(false);
    SetControl(nullptr);
}

TMvHookHandler TMvWindowHook::handler(TMvHookOrder order)
{
    // The same function and this pointer each time, so Remove finds the node Add made.
    return {order == hoBeforeMsg ? &TMvWindowHook::beforeHandler : &TMvWindowHook::afterHandler, this};
}

bool TMvWindowHook::beforeHandler(void* object, QEvent& message)
{
    auto* self = static_cast<TMvWindowHook*>(object);
    // Starts false, so an unassigned event never consumes the message.
    bool handled = false;
    if (self->beforeMessage_)
        self->beforeMessage_(self, message, handled);
    return handled;
}

bool TMvWindowHook::afterHandler(void* object, QEvent& message)
{
    auto* self = static_cast<TMvWindowHook*>(object);
    bool handled = false;
    if (self->afterMessage_)
        self->afterMessage_(self, message, handled);
    return handled;
}

void TMvWindowHook::registerHandler(TMvHookOrder order, bool on)
{
    if (on)
        AddHookHandler(control_, handler(order), order);
    else
        RemoveHookHandler(control_, handler(order), order);
}

void TMvWindowHook::SetActive(bool value)
{
    // Returning early keeps a repeated SetActive(true) from registering the trampolines twice.
    if (value == active_)
        return;
    active_ = value;
    if (afterMessage_)
        registerHandler(hoAfterMsg, value);
    if (beforeMessage_)
        registerHandler(hoBeforeMsg, value);
}

void TMvWindowHook::SetBeforeMessage(TMvHookMessageEvent handler)
{
    const bool had = static_cast<bool>(beforeMessage_);
    const bool has = static_cast<bool>(handler);
    // Registers only when presence changes; replacing one function with another keeps the
    // registration, because the trampoline reads the member at call time.
    if (active_ && had != has)
        registerHandler(hoBeforeMsg, has);
    beforeMessage_ = std::move(handler);
}

void TMvWindowHook::SetAfterMessage(TMvHookMessageEvent handler)
{
    const bool had = static_cast<bool>(afterMessage_);
    const bool has = static_cast<bool>(handler);
    if (active_ && had != has)
        registerHandler(hoAfterMsg, has);
    afterMessage_ = std::move(handler);
}

void TMvWindowHook::SetControl(QWidget* control)
{
    if (control == control_)
        return;
    const bool wasActive = active_;
    // Deactivates against the old widget, switches, then reactivates on the new one with the
    // former state.
    SetActive(false);
    disconnect(controlDestroyed_);
    control_ = control;
    if (control != nullptr)
        controlDestroyed_ = connect(control, &QObject::destroyed, this, [this] {
            // The dispatcher already dropped the widget's hooks.
            disconnect(controlDestroyed_);
            control_ = nullptr;
        });
    SetActive(wasActive);
}

} // namespace morvel
