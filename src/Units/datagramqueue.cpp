#include "datagramqueue.h"

#include <utility>

TDatagramQueue::TDatagramQueue(qsizetype ByteLimit)
    : ByteLimit(ByteLimit)
{}

void TDatagramQueue::Append(std::vector<TReceivedDatagram> &Batch)
{
    if (Batch.empty())
        return;
    {
        const std::lock_guard Lock(Mutex);
        for (TReceivedDatagram &Datagram : Batch) {
            const qsizetype Cost = Datagram.Data.size() + EntryOverhead;
            if (Bytes + Cost > ByteLimit) {
                ++DroppedCount;
                continue;
            }
            Bytes += Cost;
            Items.push_back(std::move(Datagram));
        }
    }
    Batch.clear();
    Arrived.notify_one();
}

std::optional<TReceivedDatagram> TDatagramQueue::Take(std::chrono::milliseconds Timeout)
{
    std::unique_lock Lock(Mutex);
    if (!Arrived.wait_for(Lock, Timeout, [this] { return !Items.empty(); }))
        return std::nullopt;
    TReceivedDatagram Datagram = std::move(Items.front());
    Items.pop_front();
    Bytes -= Datagram.Data.size() + EntryOverhead;
    return Datagram;
}

void TDatagramQueue::Clear()
{
    const std::lock_guard Lock(Mutex);
    Items.clear();
    Bytes = 0;
}

quint64 TDatagramQueue::Dropped() const
{
    const std::lock_guard Lock(Mutex);
    return DroppedCount;
}
