#pragma once
// Slow work for the window, done on a thread of its own while the window's
// thread keeps painting and its timers and sockets keep being served.

#include <functional>
#include <stdexcept>

namespace morvel {

// No thread could be started for the work (the system's limit on threads or
// on memory): what says why.
class EThreadStart : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs Work on a thread of its own and returns when it is done; what it
// threw is thrown here, and EThreadStart when the thread cannot start. Meanwhile the calling thread turns its event loop
// without user input (keys and clicks wait until Work is done), so the
// caller must refuse whatever else could start while it waits. Work runs
// on the calling thread when that is not the application's thread or there
// is no application. When the application quits meanwhile, Cancel (if
// given) is called on the calling thread and the call then waits for Work,
// which Cancel should bring to a quick end. False when Cancel was called:
// what Work made or threw then counts for nothing.
bool RunOffGuiThread(const std::function<void()>& work, const std::function<void()>& cancel = {});

// Whether RunOffGuiThread is waiting on this process's GUI thread.
bool WaitingOffGuiThread() noexcept;

} // namespace morvel
