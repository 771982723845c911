#pragma once

#include "datagramqueue.h"

#include <QtGlobal>

#include <atomic>
#include <thread>

// Which datagrams a socket on the any-address keeps: those that a socket
// bound to Address alone would have received, namely datagrams sent to
// Address, and broadcasts that came in on Address's interface.
struct TReceiveFilter
{
    // IPv4 addresses in host order; an Address of 0 keeps every datagram.
    quint32 Address = 0;
    quint32 SubnetBroadcast = 0;
    // 0 when unknown: broadcasts are then kept from any interface.
    int InterfaceIndex = 0;

    [[nodiscard]] bool Keeps(quint32 Destination, int Interface) const;
};

// Moves every datagram from a socket into a queue on a thread of its own,
// so the system's receive buffer is drained however long the search thread
// is busy elsewhere. Start and Stop on one thread; Stop before the socket
// is closed.
class TSocketReader
{
public:
    // Bytes kept of each datagram; a longer one is queued as a failed receive.
    static constexpr int KeptBytes = 1024;

    explicit TSocketReader(TDatagramQueue &Queue);
    ~TSocketReader();
    Q_DISABLE_COPY_MOVE(TSocketReader)

    // Reads Descriptor until Stop. The filter applies where the system says
    // where each datagram was sent (Linux); elsewhere the socket is bound
    // to the address itself and everything is kept.
    void Start(qintptr Descriptor, TReceiveFilter Filter);
    // Wakes the reader and waits for it to end.
    void Stop();
    [[nodiscard]] bool Running() const { return Thread.joinable(); }
    // Datagrams the system dropped on this socket for want of buffer space,
    // as last reported with a datagram (Linux; 0 elsewhere).
    [[nodiscard]] quint64 SystemDropped() const { return Overflows.load(); }

private:
    void Run();

    TDatagramQueue &Queue;
    qintptr Descriptor = -1;
    TReceiveFilter Filter;
    std::atomic<bool> Stopping{false};
    std::atomic<quint64> Overflows{0};
    // Linux: an event descriptor that wakes the reader's poll.
    int WakeDescriptor = -1;
    std::thread Thread;
};
