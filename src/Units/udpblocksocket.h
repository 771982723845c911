#pragma once

#include "datagramqueue.h"
#include "localaddresses.h"
#include "socketreader.h"

#include <QAbstractSocket>
#include <QHostAddress>
#include <QString>
#include <QtGlobal>

#include <memory>

class QUdpSocket;

// A blocking UDP socket for the search thread, on top of QUdpSocket. Each
// socket has a reader thread that moves its datagrams into a queue as they
// arrive, and RecvBuffer takes them from there. On Linux the socket is bound
// to the any-address, so that it also receives replies sent by broadcast;
// the reader then keeps only what a socket bound to the probed address would
// receive, and each probe is sent from that address, out of its interface.
// Elsewhere the socket is bound to the probed address itself. Use it on one
// thread only.
class TUDPBlockSocket
{
public:
    // The receive buffer asked of the system unless told otherwise.
    static constexpr int DefaultRecvBufferBytes = 16 * 1024 * 1024;

    TUDPBlockSocket();
    ~TUDPBlockSocket();
    Q_DISABLE_COPY_MOVE(TUDPBlockSocket)

    // Stops the socket's reader, then closes the socket; datagrams not yet
    // taken go with it.
    void CloseSocket();
    // Forgets the last error; the operating-system socket is made by Bind or Connect.
    void CreateSocket();
    void SetRecvTimeout(int Milliseconds);
    // Applies to the sockets made from now on.
    void SetRecvBufferSize(int Bytes);

    // Opens the socket on Port, broadcasts allowed, and remembers Address as
    // the source of the probes. A failed bind is remembered in LastError.
    void Bind(const TLocalAddress &Address, quint16 Port);
    // Sets where SendBuffer sends to. Clears LastError; afterwards it is
    // non-zero only when no socket could be made at all.
    void Connect(const QHostAddress &Address, quint16 Port);
    [[nodiscard]] int LastError() const { return Error; }
    // Why the last operation failed, for diagnostics.
    [[nodiscard]] QString LastErrorDesc() const { return ErrorDesc; }

    // Returns whether the datagram went out.
    bool SendBuffer(const char *Buffer, int Length);
    // One datagram of at most Length bytes, waiting at most the receive
    // time-out. Returns its length, or -1 on time-out, error, or a datagram
    // longer than Length (which is discarded).
    int RecvBuffer(char *Buffer, int Length);
    // Whether RecvBuffer would return a datagram without waiting.
    [[nodiscard]] bool DatagramWaiting() const { return Queue.HasWaiting(); }

    // Datagrams lost before they could be taken, over every socket this
    // object has had, up to now: dropped by the system for want of buffer
    // space (as far as the system tells, Linux only), and by the full queue.
    [[nodiscard]] quint64 SystemDropped() const;
    [[nodiscard]] quint64 QueueDropped() const { return Queue.Dropped(); }
    [[nodiscard]] quint64 DatagramsLost() const { return SystemDropped() + QueueDropped(); }

private:
    bool EnsureSocket();
    void Fail();
    void StartReading();
    void EnlargeReceiveBuffer();
    // What the system dropped on the current socket.
    [[nodiscard]] quint64 SocketDrops() const;

    // Declared before the reader, so the reader is gone before the socket.
    std::unique_ptr<QUdpSocket> Socket;
    TDatagramQueue Queue;
    TSocketReader Reader;
    TLocalAddress Source;
    QHostAddress Destination;
    quint16 DestinationPort = 0;
    int RecvTimeoutMs = 0;
    int RecvBufferBytes = DefaultRecvBufferBytes;
    int Error = 0;
    QString ErrorDesc;
    quint64 SystemDroppedBefore = 0;
};

// The LastError value of a failed operation: never 0, also for Qt's
// UnknownSocketError.
[[nodiscard]] int SocketErrorCode(QAbstractSocket::SocketError Error);
