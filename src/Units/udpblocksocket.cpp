#include "udpblocksocket.h"

#include <QNetworkProxy>
#include <QUdpSocket>
#include <QVariant>

#ifdef Q_OS_LINUX
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <cstring>

namespace {

// Enough for the replies of thousands of devices answering one broadcast
// at once, while the search thread hands each new one to the window.
constexpr int ReceiveBufferBytes = 16 * 1024 * 1024;

} // namespace

TUDPBlockSocket::TUDPBlockSocket() = default;
TUDPBlockSocket::~TUDPBlockSocket() = default;

void TUDPBlockSocket::CloseSocket()
{
    Socket.reset();
}

void TUDPBlockSocket::CreateSocket()
{
    Error = 0;
    ErrorDesc.clear();
}

void TUDPBlockSocket::Fail()
{
    Error = int(Socket->error()) + 1;
    ErrorDesc = Socket->errorString();
}

void TUDPBlockSocket::SetRecvTimeout(int Milliseconds)
{
    RecvTimeoutMs = Milliseconds;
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
#ifdef Q_OS_WIN
    // Windows delivers broadcasts to a socket bound to a unicast address.
    const QHostAddress BindAddress(Address.Text);
#else
    // Elsewhere only a socket on the any-address receives replies sent by
    // broadcast; SendBuffer still sends from Address.
    const QHostAddress BindAddress(QHostAddress::AnyIPv4);
#endif
    if (!Socket->bind(BindAddress, Port)) {
        Fail();
        return;
    }
    EnlargeReceiveBuffer();
}

void TUDPBlockSocket::EnlargeReceiveBuffer()
{
#ifdef Q_OS_LINUX
    // Beyond the system's limit only with the right to administer the
    // network; otherwise take what the limit allows.
    const int Bytes = ReceiveBufferBytes;
    if (::setsockopt(int(Socket->socketDescriptor()), SOL_SOCKET, SO_RCVBUFFORCE, &Bytes, sizeof Bytes) == 0)
        return;
#endif
    Socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, QVariant(ReceiveBufferBytes));
}

void TUDPBlockSocket::Connect(const QHostAddress &Address, quint16 Port)
{
    Destination = Address;
    DestinationPort = Port;
    Error = 0;
    ErrorDesc.clear();
    // An address whose bind failed is still probed, from a port the system picks.
    if (!EnsureSocket() && !Socket->bind(QHostAddress(QHostAddress::AnyIPv4), 0))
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
    if (Source.InterfaceIndex > 0 && From.protocol() == QAbstractSocket::IPv4Protocol && !From.isEqual(QHostAddress::AnyIPv4)) {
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
    if (!Socket || Socket->state() != QAbstractSocket::BoundState)
        return -1;
    if (!Socket->hasPendingDatagrams() && !Socket->waitForReadyRead(RecvTimeoutMs))
        return -1;
    // QUdpSocket silently cuts a datagram that does not fit, so look first.
    const qint64 Size = Socket->pendingDatagramSize();
    const qint64 Read = Socket->readDatagram(Buffer, Length);
    if (Size < 0 || Size > Length || Read < 0)
        return -1;
    return int(Read);
}
