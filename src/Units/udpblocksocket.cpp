#include "udpblocksocket.h"

#include <QNetworkProxy>
#include <QUdpSocket>
#include <QVariant>

#ifdef Q_OS_LINUX
#include <arpa/inet.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>

int SocketErrorCode(QAbstractSocket::SocketError Error)
{
    // Qt's errors start at -1 (UnknownSocketError); shifting them all by
    // one would make that one read as no error at all.
    return Error == QAbstractSocket::UnknownSocketError ? -1 : int(Error) + 1;
}

TUDPBlockSocket::TUDPBlockSocket()
    : Reader(Queue)
{}

TUDPBlockSocket::~TUDPBlockSocket()
{
    CloseSocket();
}

void TUDPBlockSocket::CloseSocket()
{
    if (Reader.Running()) {
        Reader.Stop();
        SystemDroppedBefore += SocketDrops();
    }
    Queue.Clear();
    Socket.reset();
}

quint64 TUDPBlockSocket::SocketDrops() const
{
    const quint64 Reported = Reader.SystemDropped();
#ifdef Q_OS_LINUX
    // The count that came with the last datagram misses what was dropped
    // after it; the socket's own count has it all.
    std::array<std::uint32_t, SK_MEMINFO_VARS> Info{};
    socklen_t Length = sizeof Info;
    if (Socket &&
        ::getsockopt(int(Socket->socketDescriptor()), SOL_SOCKET, SO_MEMINFO, Info.data(), &Length) == 0 &&
        Length > SK_MEMINFO_DROPS * sizeof(std::uint32_t))
        return std::max<quint64>(Reported, Info[SK_MEMINFO_DROPS]);
#endif
    return Reported;
}

void TUDPBlockSocket::CreateSocket()
{
    Error = 0;
    ErrorDesc.clear();
}

void TUDPBlockSocket::Fail()
{
    Error = SocketErrorCode(Socket->error());
    ErrorDesc = Socket->errorString();
}

void TUDPBlockSocket::SetRecvTimeout(int Milliseconds)
{
    RecvTimeoutMs = Milliseconds;
}

void TUDPBlockSocket::SetRecvBufferSize(int Bytes)
{
    RecvBufferBytes = Bytes;
}

bool TUDPBlockSocket::EnsureSocket()
{
    if (!Socket) {
        Socket = std::make_unique<QUdpSocket>();
        // Discovery stays on the local link: never ask for the system's proxy.
        Socket->setProxy(QNetworkProxy::NoProxy);
    }
    return Socket->state() == QAbstractSocket::BoundState;
}

void TUDPBlockSocket::Bind(const TLocalAddress &Address, quint16 Port)
{
    Source = Address;
    EnsureSocket();
#ifdef Q_OS_LINUX
    // Only a socket on the any-address receives replies sent by broadcast;
    // SendBuffer still sends from Address, and the reader keeps only what
    // a socket on Address would receive.
    const QHostAddress BindAddress(QHostAddress::AnyIPv4);
#else
    // Where the probe's source cannot be chosen per datagram, the bound
    // address chooses it. Windows delivers broadcasts to such a socket.
    const QHostAddress BindAddress(Address.Text);
#endif
    if (!Socket->bind(BindAddress, Port)) {
        Fail();
        return;
    }
    StartReading();
}

void TUDPBlockSocket::StartReading()
{
    EnlargeReceiveBuffer();
    TReceiveFilter Filter;
#ifdef Q_OS_LINUX
    const int Descriptor = int(Socket->socketDescriptor());
    const int On = 1;
    // Where each datagram was sent and on which interface it came in, and
    // how many the system has dropped so far.
    ::setsockopt(Descriptor, IPPROTO_IP, IP_PKTINFO, &On, sizeof On);
    ::setsockopt(Descriptor, SOL_SOCKET, SO_RXQ_OVFL, &On, sizeof On);
    const QHostAddress Own(Source.Text);
    if (Own.protocol() == QAbstractSocket::IPv4Protocol && !Own.isEqual(QHostAddress::AnyIPv4)) {
        Filter.Address = Own.toIPv4Address();
        Filter.SubnetBroadcast = Source.Broadcast.toIPv4Address();
        Filter.InterfaceIndex = Source.InterfaceIndex;
    }
#endif
    Reader.Start(Socket->socketDescriptor(), Filter);
}

void TUDPBlockSocket::EnlargeReceiveBuffer()
{
#ifdef Q_OS_LINUX
    // Beyond the system's limit only with the right to administer the
    // network; otherwise take what the limit allows.
    const int Bytes = RecvBufferBytes;
    if (::setsockopt(int(Socket->socketDescriptor()), SOL_SOCKET, SO_RCVBUFFORCE, &Bytes, sizeof Bytes) == 0)
        return;
#endif
    Socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, QVariant(RecvBufferBytes));
}

void TUDPBlockSocket::Connect(const QHostAddress &Address, quint16 Port)
{
    Destination = Address;
    DestinationPort = Port;
    Error = 0;
    ErrorDesc.clear();
    if (EnsureSocket())
        return;
    // An address whose bind failed is still probed, from a port the system picks.
    if (Socket->bind(QHostAddress(QHostAddress::AnyIPv4), 0))
        StartReading();
    else
        Fail();
}

bool TUDPBlockSocket::SendBuffer(const char *Buffer, int Length)
{
    if (!Socket || Socket->state() != QAbstractSocket::BoundState)
        return false;
#ifdef Q_OS_LINUX
    // Qt hands the interface but not the source address to the kernel, so the
    // probe is sent here with both: the source address and its interface.
    const QHostAddress From(Source.Text);
    if (Source.InterfaceIndex > 0 && From.protocol() == QAbstractSocket::IPv4Protocol &&
        !From.isEqual(QHostAddress::AnyIPv4)) {
        sockaddr_in To{};
        To.sin_family = AF_INET;
        To.sin_port = htons(DestinationPort);
        To.sin_addr.s_addr = htonl(Destination.toIPv4Address());

        alignas(cmsghdr) char Control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
        iovec Data{const_cast<char *>(Buffer), size_t(Length)};
        msghdr Message{};
        Message.msg_name = &To;
        Message.msg_namelen = sizeof To;
        Message.msg_iov = &Data;
        Message.msg_iovlen = 1;
        Message.msg_control = Control;
        Message.msg_controllen = sizeof Control;

        cmsghdr *Header = CMSG_FIRSTHDR(&Message);
        Header->cmsg_level = IPPROTO_IP;
        Header->cmsg_type = IP_PKTINFO;
        Header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
        in_pktinfo Info{};
        Info.ipi_ifindex = Source.InterfaceIndex;
        Info.ipi_spec_dst.s_addr = htonl(From.toIPv4Address());
        std::memcpy(CMSG_DATA(Header), &Info, sizeof Info);

        return ::sendmsg(int(Socket->socketDescriptor()), &Message, 0) == Length;
    }
#endif
    return Socket->writeDatagram(Buffer, Length, Destination, DestinationPort) == Length;
}

int TUDPBlockSocket::RecvBuffer(char *Buffer, int Length)
{
    if (!Reader.Running())
        return -1;
    const std::optional<TReceivedDatagram> Datagram = Queue.Take(std::chrono::milliseconds(RecvTimeoutMs));
    if (!Datagram || Datagram->Failed || Datagram->Data.size() > Length)
        return -1;
    std::memcpy(Buffer, Datagram->Data.constData(), size_t(Datagram->Data.size()));
    return int(Datagram->Data.size());
}

quint64 TUDPBlockSocket::SystemDropped() const
{
    return SystemDroppedBefore + (Reader.Running() ? SocketDrops() : 0);
}
