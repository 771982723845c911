/*
 * Moves datagrams from one socket into a TDatagramQueue on a reader thread of its own, so the
 * search thread can take them at its own pace. Start stops any earlier reader, then launches Run;
 * on Linux it first makes an event descriptor. Stop sets the stop flag, wakes Run through that
 * descriptor and joins the thread before closing the descriptor. On Linux Run reads in batches,
 * drops what the filter rejects and records the system's drop count; elsewhere it waits with
 * select and keeps every datagram. Overlong datagrams and network errors are queued as failed
 * entries.
 */
#include "socketreader.h"

#include <QtGlobal>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <vector>

#if defined(Q_OS_LINUX)
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <winsock2.h>
#else
#include <sys/select.h>
#include <sys/socket.h>
#endif

namespace {

constexpr quint32 LimitedBroadcast = 0xFFFFFFFFu;

#if !defined(Q_OS_LINUX)
// Without a way to be woken, the reader looks at its stop flag this often.
constexpr long StopCheckMicroseconds = 50'000;
#endif

} // namespace

bool TReceiveFilter::Keeps(quint32 Destination, int Interface) const
{
    if (Address == 0 || Destination == Address)
        return true;
    const bool Broadcast =
        Destination == LimitedBroadcast || (SubnetBroadcast != 0 && Destination == SubnetBroadcast);
    // With SubnetBroadcast 0, only the limited broadcast counts as a broadcast.
    return Broadcast && (InterfaceIndex == 0 || Interface == InterfaceIndex);
}

TSocketReader::TSocketReader(TDatagramQueue &Queue)
    : Queue(Queue)
{}

TSocketReader::~TSocketReader()
{
    Stop();
}

void TSocketReader::Start(qintptr SocketDescriptor, TReceiveFilter ReceiveFilter)
{
    // Any running reader is joined first, so the fields below are written only while no thread
    // reads them.
    Stop();
    Descriptor = SocketDescriptor;
    Filter = ReceiveFilter;
    Stopping = false;
    Overflows = 0;
#ifdef Q_OS_LINUX
    // If this fails, the throw comes before any thread exists, so Running stays false.
    WakeDescriptor = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (WakeDescriptor < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
#endif
    Thread = std::thread(&TSocketReader::Run, this);
}

void TSocketReader::Stop()
{
    if (Thread.joinable()) {
        // The flag is set before the wake, so the woken thread sees it at the loop test and ends.
        Stopping = true;
#ifdef Q_OS_LINUX
        const std::uint64_t One = 1;
        [[maybe_unused]] const auto Written = ::write(WakeDescriptor, &One, sizeof One);
#endif
        Thread.join();
    }
#ifdef Q_OS_LINUX
    // The descriptor is closed only after the join, so poll never waits on a closed descriptor; -1
    // makes a second Stop harmless.
    if (WakeDescriptor >= 0)
        ::close(WakeDescriptor);
    WakeDescriptor = -1;
#endif
}

#ifdef Q_OS_LINUX

void TSocketReader::Run()
{
    // Many datagrams per system call while a burst pours in.
    constexpr int Batch = 64;
    // Up to 4096 datagrams may be held here before handing them over waits for the lock.
    constexpr size_t MaxHeld = 64 * size_t(Batch);
    // Per-datagram room for the packet info and the 32-bit drop count.
    constexpr size_t ControlBytes = CMSG_SPACE(sizeof(in_pktinfo)) + CMSG_SPACE(sizeof(std::uint32_t));
    std::vector<char> Buffers(size_t(Batch) * KeptBytes);
    std::vector<char> Controls(size_t(Batch) * ControlBytes);
    std::vector<iovec> Vectors(Batch);
    std::vector<mmsghdr> Messages(Batch);
    std::vector<TReceivedDatagram> Received;
    Received.reserve(MaxHeld + Batch);
    const int Socket = int(Descriptor);

    while (!Stopping) {
        for (int I = 0; I < Batch; ++I) {
            // Every header is rebuilt each round, since recvmmsg overwrites the control length and
            // flags.
            Vectors[I] = {Buffers.data() + size_t(I) * KeptBytes, size_t(KeptBytes)};
            msghdr &Header = Messages[I].msg_hdr;
            Header = {};
            Header.msg_iov = &Vectors[I];
            Header.msg_iovlen = 1;
            Header.msg_control = Controls.data() + size_t(I) * ControlBytes;
            Header.msg_controllen = ControlBytes;
        }
        const int Count = ::recvmmsg(Socket, Messages.data(), Batch, MSG_DONTWAIT, nullptr);
        if (Count < 0) {
            if (errno == EINTR)
                continue;
            // The socket is gone: the thread ends, and Running stays true until Stop joins it.
            if (errno == EBADF || errno == ENOTSOCK)
                return;
            // An error the network reported is a failed receive.
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                Received.push_back({QByteArray(), true});
            // Nothing more to read: whatever is still held goes to the
            // queue before the reader sleeps.
            Queue.Append(Received);
            // Sleeps until data arrives or Stop writes to the event descriptor; in the second case
            // Stopping is already true.
            pollfd Waiting[2] = {{Socket, POLLIN, 0}, {WakeDescriptor, POLLIN, 0}};
            ::poll(Waiting, 2, -1);
            continue;
        }
        for (int I = 0; I < Count; ++I) {
            const msghdr &Header = Messages[I].msg_hdr;
            quint32 Destination = 0;
            int Interface = 0;
            bool Addressed = false;
            for (cmsghdr *Control = CMSG_FIRSTHDR(&Header); Control;
                 Control = CMSG_NXTHDR(const_cast<msghdr *>(&Header), Control)) {
                if (Control->cmsg_level == IPPROTO_IP && Control->cmsg_type == IP_PKTINFO) {
                    in_pktinfo Info{};
                    std::memcpy(&Info, CMSG_DATA(Control), sizeof Info);
                    Destination = ntohl(Info.ipi_addr.s_addr);
                    Interface = Info.ipi_ifindex;
                    Addressed = true;
                } else if (Control->cmsg_level == SOL_SOCKET && Control->cmsg_type == SO_RXQ_OVFL) {
                    std::uint32_t Dropped = 0;
                    std::memcpy(&Dropped, CMSG_DATA(Control), sizeof Dropped);
                    // The system reports a running total, so it is stored, not added.
                    Overflows = Dropped;
                }
            }
            // A datagram without packet info is kept.
            if (Addressed && !Filter.Keeps(Destination, Interface))
                continue;
            // MSG_TRUNC means it was longer than KeptBytes; it is queued as failed rather than cut
            // short.
            if (Header.msg_flags & MSG_TRUNC)
                Received.push_back({QByteArray(), true});
            else
                Received.push_back({QByteArray(static_cast<const char *>(Vectors[I].iov_base),
                                               qsizetype(Messages[I].msg_len)),
                                    false});
        }
        // Rather than wait for the lock, read on and hand over later; past
        // a limit, wait after all.
        if (!Queue.TryAppend(Received) && Received.size() >= MaxHeld)
            Queue.Append(Received);
    }
}

#else

void TSocketReader::Run()
{
#ifdef Q_OS_WIN
    const SOCKET Socket = SOCKET(Descriptor);
    // Windows ignores select's first argument.
    const int Nfds = 0;
#else
    const int Socket = int(Descriptor);
    const int Nfds = Socket + 1;
#endif
    // One byte more than is kept tells a datagram that was too long.
    std::vector<char> Buffer(size_t(KeptBytes) + 1);
    std::vector<TReceivedDatagram> Received;

    while (!Stopping) {
        fd_set Readable;
        FD_ZERO(&Readable);
        FD_SET(Socket, &Readable);
        timeval Wait{0, StopCheckMicroseconds};
        // On a timeout or an error the loop re-checks Stopping, so Stop waits at most about 50 ms.
        if (::select(Nfds, &Readable, nullptr, nullptr, &Wait) <= 0)
            continue;
        const auto Got = ::recv(Socket, Buffer.data(), int(Buffer.size()), 0);
        if (Got < 0) {
#ifdef Q_OS_WIN
            const int Error = ::WSAGetLastError();
            if (Error == WSAEWOULDBLOCK || Error == WSAEINTR)
                continue;
#else
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
#endif
            // Too long for the buffer, or an error the network reported.
            Received.push_back({QByteArray(), true});
        } else if (Got > KeptBytes) {
            Received.push_back({QByteArray(), true});
        } else {
            Received.push_back({QByteArray(Buffer.data(), qsizetype(Got)), false});
        }
        // Each datagram is handed over at once, waiting for the lock if needed.
        Queue.Append(Received);
    }
}

#endif
