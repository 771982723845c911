#pragma once

#include "localaddresses.h"

#include <QHostAddress>
#include <QString>
#include <QtGlobal>

#include <memory>

class QUdpSocket;

// A blocking UDP socket for the search thread, on top of QUdpSocket. It
// binds to the any-address so that it receives replies sent by broadcast as
// well as unicast ones, and sends each probe from the local address being
// probed, out of that address's interface. Use it on one thread only.
class TUDPBlockSocket
{
public:
    TUDPBlockSocket();
    ~TUDPBlockSocket();
    Q_DISABLE_COPY_MOVE(TUDPBlockSocket)

    void CloseSocket();
    // Forgets the last error; the operating-system socket is made by Bind or Connect.
    void CreateSocket();
    void SetRecvTimeout(int Milliseconds);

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

private:
    bool EnsureSocket();
    void Fail();
    void EnlargeReceiveBuffer();

    std::unique_ptr<QUdpSocket> Socket;
    TLocalAddress Source;
    QHostAddress Destination;
    quint16 DestinationPort = 0;
    int RecvTimeoutMs = 0;
    int Error = 0;
    QString ErrorDesc;
};
