#pragma once
// The DDE topic "System" of one instance: the server, the macros it runs
// while no job or dialog of the instance's own is open, and DDE mode, in
// which the instance stays hidden and ends a while after its last macro.

#include "app/instances/dde_command_runner.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace morvel {

class TDdeServer;
class TJobControl;
class TLinger;
class TViewingCore;

class TDdeService : public QObject {
public:
    // The password prompt under Caption (empty: its own) for File; false on
    // Cancel.
    using TAskPassword = std::function<bool(const std::string& caption, const std::string& file)>;

    // Window closes when DDE mode runs out and shows the messages; the keys
    // are Core's, the jobs run by Jobs, and Linger is left to serve hidden.
    TDdeService(QWidget& window, TViewingCore& core, TJobControl& jobs, TLinger& linger, TAskPassword askPassword);

    bool Mode() const { return mode_; }
    // Ends DDE mode when it runs out: the wait after the last macro.
    QTimer& IdleTimer() { return idle_; }

    // Serves the topic unless another instance serves it already.
    void Listen();
    // A "-DDE" start: hidden, and ending when no macro comes.
    void EnterMode();
    // A lingering instance was woken by a start that handed DDE (or
    // anything else) over.
    void Woken(bool dde);
    // The idle wait is over: in DDE mode the window closes.
    void IdleOver();

    // The reply to a macro, "OK" or "ERR " and a text; nothing while a job
    // or a dialog of the window's own is open (the macro is offered again
    // later).
    std::optional<std::string> Execute(const std::vector<std::string>& msg);
    std::string Run(const std::vector<std::string>& msg);
    // A macro of this instance's own, queued like a client's.
    void Submit(const std::string& macro, std::function<void(const std::string& reply)> done);

private:
    QWidget& window_;
    TViewingCore& core_;
    TJobControl& jobs_;
    TLinger& linger_;
    TAskPassword askPassword_;
    TDdeServer* server_ = nullptr;
    QTimer idle_;
    bool mode_ = false;
};

} // namespace morvel
