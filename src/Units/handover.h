#pragma once

#include <QObject>

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>

class QAbstractEventDispatcher;

// Runs a worker thread's calls on the main thread, synchronously: the worker
// blocks until the main thread, while it processes events, has run the call.
// An exception the call raises is raised again on the worker, so none ever
// crosses Qt's event dispatch. Create it on the main thread.
class THandOver final : public QObject
{
    Q_OBJECT

public:
    THandOver();
    Q_DISABLE_COPY_MOVE(THandOver)

    // Worker thread only; never from the main thread, which would wait on itself.
    void Synchronize(const std::function<void()> &Method);

    // Rouses the main thread if it waits for events; safe from any thread.
    void WakeMainThread() const;

private:
    Q_INVOKABLE void RunPending();

    // The hand-over state is guarded by our own mutex rather than by the
    // event queue's, so that the ordering is visible to the thread sanitizer.
    std::mutex Mutex;
    std::condition_variable Finished;
    const std::function<void()> *Pending = nullptr;
    std::exception_ptr Error;
    bool Done = false;
    QAbstractEventDispatcher *MainDispatcher;
};
