/*
 * Synchronize publishes a pointer to the caller's function under Mutex, queues RunPending onto
 * this object's thread and sleeps on Finished until Done. RunPending runs the function there and
 * passes any exception back through Error.
 */
#include "handover.h"

#include <QAbstractEventDispatcher>
#include <QThread>

#include <utility>

THandOver::THandOver()
    : MainDispatcher(QThread::currentThread()->eventDispatcher())
{}

void THandOver::Synchronize(const std::function<void()> &Method)
{
    Q_ASSERT(QThread::currentThread() != thread());
    std::unique_lock Lock(Mutex);
    // The pointer stays valid because Synchronize returns only after RunPending has set Done.
    Pending = &Method;
    Done = false;
    Error = nullptr;
    Lock.unlock();

    QMetaObject::invokeMethod(this, "RunPending", Qt::QueuedConnection);

    Lock.lock();
    // The predicate also covers a RunPending that finished before the wait began.
    Finished.wait(Lock, [this] { return Done; });
    Pending = nullptr;
    if (Error)
        std::rethrow_exception(std::exchange(Error, nullptr));
}

void THandOver::RunPending()
{
    const std::function<void()> *Method = nullptr;
    {
        const std::lock_guard Lock(Mutex);
        Method = Pending;
    }
    std::exception_ptr Raised;
    try {
        (*Method)();
    } catch (...) {
        Raised = std::current_exception();
    }
    {
        // Moved, not copied: the main thread keeps no hold on the exception,
        // so the worker alone reads it and lets it go.
        const std::lock_guard Lock(Mutex);
        Error = std::move(Raised);
        Done = true;
    }
    Finished.notify_one();
}

void THandOver::WakeMainThread() const
{
    if (MainDispatcher)
        MainDispatcher->wakeUp();
}
