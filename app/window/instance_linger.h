#pragma once
// The two ends of the hand-over for one instance: at the start, handing the
// argument to an instance that lingers; at the close of the last instance,
// lingering hidden with the password for a while instead of ending, and
// coming back when another start hands its argument over. The settings are
// saved once per ending, by the instance that really ends last.

#include "app/instances/instance_handover.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace morvel {

class TMvFormPlacement;

class TLinger : public QObject {
public:
    struct THooks {
        // The settings were read, so there are some to save; saving may throw.
        std::function<bool()> HasSettings;
        std::function<void()> SaveSettings;
        // A closed window shows nothing: the panes let go of what they show.
        std::function<void()> ClearPanes;
        // Before the window comes back: out of full screen, which it left by
        // closing.
        std::function<void()> LeaveFullScreen;
        // An offer was read and is about to be answered: what serves it gets
        // ready first, as the start may go on at once.
        std::function<void(const THandedOver& offer)> Prepare;
        // The offer was answered (and the window is back unless it serves
        // DDE): it shows what was handed over.
        std::function<void(const THandedOver& offer)> Woken;
    };

    // Window is the one that hides, closes and comes back, and shows the
    // messages; Placement keeps where it was; Values are the shared values
    // of the instances.
    TLinger(QWidget& window, TMvFormPlacement& placement, THandOverValues& values, THooks hooks);

    // Runs while the instance lingers; its interval is the linger's length
    // (none: the last instance ends at once).
    QTimer& Timer() { return timer_; }
    bool HandedOver() const { return handedOver_; }

    // The start: true when an instance lingered and took Arguments' first.
    // Without its answer (it ended meanwhile, or another start got there
    // first) this instance starts on its own.
    bool HandOver(const QStringList& arguments);
    // The window is asked to close: false when the instance lingers instead.
    bool CloseQuery();
    // The end of an ending, from the timer (Fired: the window closes and the
    // program ends) or from a signal.
    void End(bool fired);
    // The shared values changed: a hand-over waiting looks for its answer, a
    // lingering instance takes what was offered and comes back.
    void ValuesChanged();
    // A macro came to a lingering instance: it stays hidden to serve. True
    // when it lingered.
    bool Leave();

private:
    void hide();
    void bringBack();

    QWidget& window_;
    TMvFormPlacement& placement_;
    THandOverValues& values_;
    THooks hooks_;
    QTimer timer_;
    std::function<void()> waiting_; // looks for the answer to this start's offer
    bool handedOver_ = false;
    bool settingsSaved_ = false; // by this ending; a woken instance saves again at its next
};

} // namespace morvel
