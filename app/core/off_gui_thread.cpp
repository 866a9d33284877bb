#include "app/core/off_gui_thread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <atomic>
#include <exception>
#include <system_error>
#include <thread>

namespace morvel {

namespace {

bool gWaiting = false; // only the GUI thread reads and writes it

} // namespace

bool RunOffGuiThread(const std::function<void()>& work, const std::function<void()>& cancel)
{
    const QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() != application->thread() || gWaiting) {
        work();
        return true;
    }
    std::exception_ptr error;
    std::atomic<bool> done{false};
    QEventLoop loop;
    std::thread worker;
    try {
        worker = std::thread([&] {
            try {
                work();
            } catch (...) {
                error = std::current_exception();
            }
            done = true;
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
    } catch (const std::system_error& failure) {
        throw EThreadStart("no thread could be started (" + failure.code().message() + ")");
    }
    gWaiting = true;
    // An application that quits ends every loop and lets none start again
    // (exec answers -1): then only the worker is waited for.
    while (!done && loop.exec(QEventLoop::ExcludeUserInputEvents) >= 0) {}
    const bool cancelled = !done && cancel;
    if (cancelled)
        cancel();
    worker.join();
    gWaiting = false;
    if (cancelled)
        return false;
    if (error)
        std::rethrow_exception(error);
    return true;
}

bool WaitingOffGuiThread() noexcept
{
    return gWaiting;
}

} // namespace morvel
