// Two measurements of a whole search inside a lab of network namespaces:
//   burst [N [BYTES [REPEATS]]]  N (5,000) simulated devices answer one
//          probe at once: devices found against devices sent, the time from
//          the last reply sent to the last device reported, the replies
//          dropped and the probes sent again for them. BYTES is the receive
//          buffer asked for; 212992 with SO_RCVBUFFORCE, as root, gives
//          exactly the buffer of an ordinary user at the system's default
//          limit. REPEATS limits the probes sent again (0: one probe).
//   idle   the CPU time the whole process spends while a search waits out
//          an address that gets no reply.
#include "benchclock.h"
#include "networklab.h"
#include "productidentifier.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

int Burst(int Devices, int ReceiveBufferBytes, int MaxRepeatedProbes)
{
    TNetworkLab Lab;
    if (!Lab.IsValid()) {
        std::fprintf(stderr, "lab: %s\n", qPrintable(Lab.ErrorString()));
        return 1;
    }
    const int Host = Lab.AddHost(QStringLiteral("10.201.1.1/16"), QStringLiteral("10.201.1.2/16"));
    if (Host < 0 || !Lab.StartSimulator(Host, {QStringLiteral("--generate"), QString::number(Devices)}) ||
        !Lab.Enter()) {
        std::fprintf(stderr, "lab: %s\n", qPrintable(Lab.ErrorString()));
        return 1;
    }

    TSearchParameters Parameters;
    if (ReceiveBufferBytes > 0)
        Parameters.ReceiveBufferBytes = ReceiveBufferBytes;
    if (MaxRepeatedProbes >= 0)
        Parameters.MaxRepeatedProbes = MaxRepeatedProbes;
    TProductIdentifier Search(Parameters);
    qint64 LastFoundNs = 0;
    Search.OnSearchDeviceFound = [&](const TDevice &) {
        LastFoundNs = MonotonicNs();
    };
    Search.FindDevices();

    // "done <sent> <ns>" from the simulator, once the whole burst was sent.
    const TSimulatorBursts Bursts = SimulatorBursts(Lab.SimulatorOutput(Host));
    const auto [Sent, LastSentNs] = Bursts.First;
    std::printf("burst: devices sent %lld, found %lld, lost %lld\n", Sent,
                qint64(Search.DevicesFound.Count()), Sent - qint64(Search.DevicesFound.Count()));
    std::printf("burst: bursts %d; first burst's last reply sent to last device reported: %.1f ms\n",
                Bursts.Count, double(LastFoundNs - LastSentNs) / 1e6);
    std::printf("burst: dropped by the system %llu, by the queue %llu\n", Search.RepliesDroppedBySystem,
                Search.RepliesDroppedByQueue);
    std::printf("burst: probes sent again %d, devices may be missing: %s\n", Search.ProbesRepeated,
                Search.DevicesMayBeMissing ? "yes" : "no");
    return 0;
}

int Idle()
{
    TNetworkLab Lab;
    if (!Lab.IsValid() || Lab.AddHost(QStringLiteral("10.201.1.1/24"), QStringLiteral("10.201.1.2/24")) < 0 ||
        !Lab.Enter()) {
        std::fprintf(stderr, "lab: %s\n", qPrintable(Lab.ErrorString()));
        return 1;
    }

    // Default parameters: five one-second receives with nothing to receive.
    TProductIdentifier Search;
    QElapsedTimer Wall;
    const double CpuBefore = ProcessCpuSeconds();
    Wall.start();
    Search.FindDevices();
    const double Seconds = double(Wall.nsecsElapsed()) / 1e9;
    const double Cpu = ProcessCpuSeconds() - CpuBefore;
    std::printf("idle: %.2f s of waiting cost %.1f ms of CPU, %.3f%% of one core\n", Seconds, Cpu * 1e3,
                100.0 * Cpu / Seconds);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    const QStringList Arguments = App.arguments();
    const QString Which = Arguments.value(1, QStringLiteral("all"));
    const int Devices = Arguments.value(2, QStringLiteral("5000")).toInt();
    // 0: the program's default request.
    const int ReceiveBufferBytes = Arguments.value(3, QStringLiteral("0")).toInt();
    // -1: the program's default.
    const int MaxRepeatedProbes = Arguments.value(4, QStringLiteral("-1")).toInt();
    int Result = 0;
    if (Which == u"burst" || Which == u"all")
        Result |= Burst(Devices, ReceiveBufferBytes, MaxRepeatedProbes);
    if (Which == u"idle" || Which == u"all")
        Result |= Idle();
    return Result;
}
