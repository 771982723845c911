#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

// One datagram as a socket's reader took it from the system.
struct TReceivedDatagram
{
    // At most the bytes the reader keeps; the whole datagram when it fitted.
    QByteArray Data;
    // Longer than the reader keeps, or a receive the system failed: either
    // way a failed receive to whoever takes it.
    bool Failed = false;
};

// Datagrams on their way from a socket's reader thread to the search
// thread, in order of arrival. Bounded, so a flood cannot take all memory;
// what would not fit is counted and dropped. The taker moves everything
// queued to its own side at once, so the two threads rarely meet on the
// lock, and the reader need never wait for a taker that the system has
// paused while holding it.
class TDatagramQueue
{
public:
    // Room for several times the replies of a whole /16 answering at once,
    // on each side: the memory held is at most twice this.
    static constexpr qsizetype DefaultByteLimit = qsizetype(32) * 1024 * 1024;
    // What one queued datagram costs beyond its bytes, for the limit.
    static constexpr qsizetype EntryOverhead = 64;

    explicit TDatagramQueue(qsizetype ByteLimit = DefaultByteLimit);
    Q_DISABLE_COPY_MOVE(TDatagramQueue)

    // Appends the batch in order and wakes a waiting Take; empties Batch.
    void Append(std::vector<TReceivedDatagram> &Batch);
    // As Append, unless the taker holds the lock just now: then nothing
    // happens and it returns false.
    bool TryAppend(std::vector<TReceivedDatagram> &Batch);
    // The oldest datagram, waiting at most Timeout for one to come. On one
    // thread only.
    [[nodiscard]] std::optional<TReceivedDatagram> Take(std::chrono::milliseconds Timeout);
    // Whether Take would return a datagram at once. On the taker's thread.
    [[nodiscard]] bool HasWaiting() const;
    // Forgets what is queued; the drop count stays. On the taker's thread.
    void Clear();
    // Datagrams dropped because the queue was full, since it was made.
    [[nodiscard]] quint64 Dropped() const;

private:
    void AppendLocked(std::vector<TReceivedDatagram> &Batch);

    const qsizetype ByteLimit;
    mutable std::mutex Mutex;
    std::condition_variable Arrived;
    std::deque<TReceivedDatagram> Items;
    qsizetype Bytes = 0;
    quint64 DroppedCount = 0;
    // The taker's side, touched by the taker alone.
    std::deque<TReceivedDatagram> Taken;
};
