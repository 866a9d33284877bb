#pragma once
// Any number of handlers watching or consuming the events of a widget without
// subclassing it: per widget, one chain of handlers runs before the widget's
// own event handling and one after it.

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QEvent;
class QWidget;

namespace morvel {

enum TMvHookOrder { hoBeforeMsg = 0, hoAfterMsg = 1 };

// A function and the object it works for. Returns True when it handled the
// event: the chain stops there; before the widget, the widget and the
// after-chain then do not see the event at all.
struct TMvHookHandler {
    bool (*Code)(void* object, QEvent& message) = nullptr;
    void* Object = nullptr;

    bool operator==(const TMvHookHandler&) const = default;
};

// False without a widget or a function. The same handler may be added twice
// and then runs twice.
bool AddHookHandler(QWidget* control, TMvHookHandler handler, TMvHookOrder order);
// Removes the first equal registration; False when the widget has no hooks.
// Removing the last handler of a widget unhooks it.
bool RemoveHookHandler(QWidget* control, TMvHookHandler handler, TMvHookOrder order);

// The process-wide dispatcher behind the two functions above: an event filter
// on every hooked widget. With after-handlers present it delivers the event
// to the widget itself, so that they run on the widget's result: a window
// gets it through the application again (event filters installed after the
// first hook then see it twice), a child widget through its own event()
// (event filters installed before the first hook are then passed over).
class TMvWndProcHook : public QObject {
    Q_OBJECT

public:
    static TMvWndProcHook& Instance();
    ~TMvWndProcHook() override;

    bool Add(QWidget* control, TMvHookHandler handler, TMvHookOrder order);
    bool Remove(QWidget* control, TMvHookHandler handler, TMvHookOrder order);
    bool IsHooked(const QObject* control) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TNode {
        TMvHookHandler Handler;
        bool Removed = false;
    };
    struct TMvHookInfos {
        std::vector<std::shared_ptr<TNode>> Chains[2];
        QMetaObject::Connection Destroyed;
        QEvent* Redispatching = nullptr; // passed to the window by the dispatcher itself
    };

    TMvWndProcHook() = default;
    // True when a handler took the event.
    static bool runChain(const std::vector<std::shared_ptr<TNode>>& chain, QEvent& event);
    void unhook(QObject* control);

    std::map<const QObject*, std::shared_ptr<TMvHookInfos>> hooks_;
};

// Sender, the event, and Handled (False on entry) to set when consumed.
using TMvHookMessageEvent = std::function<void(QObject* sender, QEvent& message, bool& handled)>;

// One widget's two chains as two events. A handler is registered only while
// its event is assigned and the hook is active.
class TMvWindowHook : public QObject {
    Q_OBJECT

public:
    explicit TMvWindowHook(QObject* owner);
    ~TMvWindowHook() override;

    bool Active() const { return active_; }
    void SetActive(bool value);

    // The hooked widget; it becomes none when the widget is destroyed.
    QWidget* Control() const { return control_; }
    void SetControl(QWidget* control);

    void SetBeforeMessage(TMvHookMessageEvent handler);
    void SetAfterMessage(TMvHookMessageEvent handler);
    bool HasBeforeMessage() const { return static_cast<bool>(beforeMessage_); }
    bool HasAfterMessage() const { return static_cast<bool>(afterMessage_); }

private:
    static bool beforeHandler(void* object, QEvent& message);
    static bool afterHandler(void* object, QEvent& message);
    TMvHookHandler handler(TMvHookOrder order);
    void registerHandler(TMvHookOrder order, bool on);

    bool active_ = true;
    QPointer<QWidget> control_;
    QMetaObject::Connection controlDestroyed_;
    TMvHookMessageEvent beforeMessage_;
    TMvHookMessageEvent afterMessage_;
};

} // namespace morvel
