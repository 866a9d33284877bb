#pragma once
// The end of the program from outside: SIGTERM, SIGHUP and SIGINT become an
// ordinary end in the event loop (so the last instance clears the password
// block), and the process leaves no core dump that could hold the password.

#include <QObject>

class QSocketNotifier;

namespace morvel {

// No core file and no attaching debugger of the same user.
void DisableCoreDumps();

// Every other signal whose default ends the process (a crash, SIGQUIT,
// SIGUSR1, ...) first zeroes the shared block, then ends it as the default
// would: the block file must not keep the password until the next start.
// Signals that already have a handler keep it.
void ZeroBlockOnFatalSignals();

class TTerminationSignals : public QObject {
    Q_OBJECT
public:
    // One object per process.
    explicit TTerminationSignals(QObject* parent = nullptr);
    ~TTerminationSignals() override;

signals:
    void Received(int signalNumber);

private:
    void readSignal();

    QSocketNotifier* notifier_ = nullptr;
};

} // namespace morvel
