#include "devicesimulator.h"

#include "zevprotocol.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QThread>
#include <QVariant>

#include <chrono>
#include <cstdio>

namespace {

const QByteArray Probe(ZEVProbe.data(), qsizetype(ZEVProbe.size()));

// How long a send that the system refuses for lack of buffer space is
// retried before the datagram is given up.
constexpr int SendRetryMs = 1000;

// Bursts of thousands of replies should not stall on the send buffer.
constexpr int SendBufferBytes = 4 * 1024 * 1024;

// libstdc++'s steady clock is CLOCK_MONOTONIC, the clock benchmarks compare with.
qint64 MonotonicNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

TDeviceSimulator::TDeviceSimulator(TSimOptions Options, QObject *Parent)
    : QObject(Parent)
    , Options(std::move(Options))
{
    connect(&Socket, &QUdpSocket::readyRead, this, &TDeviceSimulator::ReadProbes);
}

bool TDeviceSimulator::Start()
{
    // A simulated device talks on the local link only: never ask for a proxy.
    Socket.setProxy(QNetworkProxy::NoProxy);
    if (!Socket.bind(Options.BindAddress, Options.Port))
        return false;
    Socket.setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, QVariant(SendBufferBytes));
    Log(QStringLiteral("listening on %1 with %2 devices and %3 plan steps")
            .arg(LocalEndpoint())
            .arg(Options.Devices.size())
            .arg(Options.Plan.size()));
    return true;
}

QString TDeviceSimulator::LocalEndpoint() const
{
    const QHostAddress Address = Socket.localAddress();
    const QString Text = Address.protocol() == QAbstractSocket::IPv6Protocol
                             ? u'[' + Address.toString() + u']'
                             : Address.toString();
    return Text + u':' + QString::number(Socket.localPort());
}

void TDeviceSimulator::ReadProbes()
{
    while (Socket.hasPendingDatagrams()) {
        const QNetworkDatagram Datagram = Socket.receiveDatagram();
        if (Options.MaxProbes > 0 && Answered >= Options.MaxProbes)
            continue;
        if (Datagram.data() != Probe) {
            Log(QStringLiteral("ignored %1 bytes from %2")
                    .arg(Datagram.data().size())
                    .arg(Datagram.senderAddress().toString()));
            continue;
        }
        Answer(Datagram);
        if (Options.MaxProbes > 0 && Answered >= Options.MaxProbes)
            emit Finished();
    }
}

void TDeviceSimulator::Answer(const QNetworkDatagram &Probe)
{
    Log(QStringLiteral("probe from %1:%2 on interface %3")
            .arg(Probe.senderAddress().toString())
            .arg(Probe.senderPort())
            .arg(Probe.interfaceIndex()));
    if (Options.DelayMs > 0)
        QThread::msleep(ulong(Options.DelayMs));

    // A device on a foreign subnet cannot reach the prober by unicast, so
    // broadcast replies leave by the interface the probe came in on.
    const QHostAddress To =
        Options.ReplyBroadcast ? QHostAddress(QHostAddress::Broadcast) : Probe.senderAddress();
    const quint16 Port = quint16(Probe.senderPort());
    const uint InterfaceIndex = Options.ReplyBroadcast ? Probe.interfaceIndex() : 0;

    int Sent = 0;
    for (const TPlanStep &Step : std::as_const(Options.Plan)) {
        if (Step.SleepMs >= 0)
            QThread::msleep(ulong(Step.SleepMs));
        else if (Send(Step.Datagram, To, Port, InterfaceIndex))
            ++Sent;
    }
    ++Answered;

    const QByteArray Line =
        "done " + QByteArray::number(Sent) + ' ' + QByteArray::number(MonotonicNanoseconds()) + '\n';
    std::fwrite(Line.constData(), 1, size_t(Line.size()), stdout);
    std::fflush(stdout);
}

bool TDeviceSimulator::Send(const QByteArray &Data, const QHostAddress &To, quint16 Port, uint InterfaceIndex)
{
    QNetworkDatagram Datagram(Data, To, Port);
    if (InterfaceIndex != 0)
        Datagram.setInterfaceIndex(InterfaceIndex);

    QElapsedTimer Retrying;
    Retrying.start();
    for (;;) {
        if (Socket.writeDatagram(Datagram) == Data.size())
            return true;
        // Only a full buffer is worth waiting for.
        if (Socket.error() == QAbstractSocket::DatagramTooLargeError || Retrying.elapsed() >= SendRetryMs) {
            Log(QStringLiteral("could not send %1 bytes to %2:%3: %4")
                    .arg(Data.size())
                    .arg(To.toString())
                    .arg(Port)
                    .arg(Socket.errorString()));
            return false;
        }
        QThread::usleep(200);
    }
}

void TDeviceSimulator::Log(const QString &Line) const
{
    if (!Options.Verbose)
        return;
    const QByteArray Bytes = Line.toLocal8Bit() + '\n';
    std::fwrite(Bytes.constData(), 1, size_t(Bytes.size()), stderr);
}
