/*
 * Readers append to Items under the mutex, counting each entry's cost in Bytes against ByteLimit.
 * The taker swaps all of Items into Taken at once, then serves from Taken without the lock until
 * Taken runs dry.
 */
#include "datagramqueue.h"

#include <utility>

TDatagramQueue::TDatagramQueue(qsizetype ByteLimit)
    : ByteLimit(ByteLimit)
{}

void TDatagramQueue::AppendLocked(std::vector<TReceivedDatagram> &Batch)
{
    for (TReceivedDatagram &Datagram : Batch) {
        // A 100-byte datagram costs 164. One that does not fit is dropped, yet smaller ones later
        // in the same batch may still fit.
        const qsizetype Cost = Datagram.Data.size() + EntryOverhead;
        if (Bytes + Cost > ByteLimit) {
            ++DroppedCount;
            continue;
        }
        Bytes += Cost;
        Items.push_back(std::move(Datagram));
    }
    // The batch is emptied even of dropped datagrams, so the caller can refill it.
    Batch.clear();
}

void TDatagramQueue::Append(std::vector<TReceivedDatagram> &Batch)
{
    if (Batch.empty())
        return;
    {
        const std::lock_guard Lock(Mutex);
        AppendLocked(Batch);
    }
    // Notifying after the lock is released means the woken taker does not block on it at once.
    Arrived.notify_one();
}

bool TDatagramQueue::TryAppend(std::vector<TReceivedDatagram> &Batch)
{
    if (Batch.empty())
        return true;
    {
        const std::unique_lock Lock(Mutex, std::try_to_lock);
        if (!Lock.owns_lock())
            return false;
        AppendLocked(Batch);
    }
    Arrived.notify_one();
    return true;
}

std::optional<TReceivedDatagram> TDatagramQueue::Take(std::chrono::milliseconds Timeout)
{
    if (Taken.empty()) {
        std::unique_lock Lock(Mutex);
        // The predicate guards against spurious wakeups. It returns false only when the timeout
        // passes with Items still empty.
        if (!Arrived.wait_for(Lock, Timeout, [this] { return !Items.empty(); }))
            return std::nullopt;
        Taken.swap(Items);
        // Everything counted has moved to Taken, which is not measured against the limit, so each
        // side can hold up to ByteLimit.
        Bytes = 0;
    }
    TReceivedDatagram Datagram = std::move(Taken.front());
    Taken.pop_front();
    return Datagram;
}

bool TDatagramQueue::HasWaiting() const
{
    // Taken is read without the lock, which only holds on the taker's thread.
    if (!Taken.empty())
        return true;
    const std::lock_guard Lock(Mutex);
    return !Items.empty();
}

void TDatagramQueue::Clear()
{
    const std::lock_guard Lock(Mutex);
    Items.clear();
    Bytes = 0;
    Taken.clear();
}

quint64 TDatagramQueue::Dropped() const
{
    const std::lock_guard Lock(Mutex);
    return DroppedCount;
}
