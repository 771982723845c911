// zev-search-cli as the user runs it, during a burst inside a lab of network
// namespaces: N simulated devices answer one probe at once.
//   bench_cli N [user] [clamp]
//     user   runs the program as an ordinary user (uid and gid 65534)
//     clamp  gives it the receive buffer limit of a stock system (212992
//            bytes) through the rmemclamp preload library, since that
//            limit cannot be set inside a namespace without setting it for
//            the whole machine
// Reports devices listed against devices sent, the time from the last reply
// sent to the last device printed, and what the program said on standard
// error (the replies the system dropped).
#include "benchclock.h"
#include "networklab.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    const QStringList Arguments = App.arguments();
    const int Devices = Arguments.value(1, QStringLiteral("5000")).toInt();
    const bool AsUser = Arguments.contains(QStringLiteral("user"));
    const bool Clamp = Arguments.contains(QStringLiteral("clamp"));

    TNetworkLab Lab;
    const int Host =
        Lab.IsValid() ? Lab.AddHost(QStringLiteral("10.201.1.1/16"), QStringLiteral("10.201.1.2/16")) : -1;
    if (Host < 0 || !Lab.StartSimulator(Host, {QStringLiteral("--generate"), QString::number(Devices)})) {
        std::fprintf(stderr, "lab: %s\n", qPrintable(Lab.ErrorString()));
        return 1;
    }

    QStringList Command{QStringLiteral("netns"), QStringLiteral("exec"), Lab.ScannerNamespace()};
    if (AsUser)
        Command << QStringLiteral("setpriv") << QStringLiteral("--reuid=65534")
                << QStringLiteral("--regid=65534") << QStringLiteral("--clear-groups");
    Command << QStringLiteral("env");
    if (Clamp)
        Command << QStringLiteral("LD_PRELOAD=" ZEV_RMEM_CLAMP_PATH);
    Command << QStringLiteral(ZEV_SEARCH_CLI_PATH) << QStringLiteral("--tsv");

    QProcess Cli;
    qint64 Lines = 0;
    qint64 LastLineNs = 0;
    QByteArray Pending;
    QObject::connect(&Cli, &QProcess::readyReadStandardOutput, &Cli, [&] {
        Pending += Cli.readAllStandardOutput();
        const qsizetype End = Pending.lastIndexOf('\n');
        if (End < 0)
            return;
        Lines += Pending.left(End + 1).count('\n');
        Pending.remove(0, End + 1);
        LastLineNs = MonotonicNs();
    });
    QObject::connect(&Cli, &QProcess::finished, &App, [] { QCoreApplication::exit(0); });
    Cli.start(QStringLiteral("ip"), Command);
    QTimer::singleShot(120'000, &App, [&Cli] { Cli.kill(); });
    QCoreApplication::exec();

    const TSimulatorBursts Bursts = SimulatorBursts(Lab.SimulatorOutput(Host));
    const auto [Sent, LastSentNs] = Bursts.First;
    std::printf(
        "cli%s%s: devices sent %lld, listed %lld, lost %lld; bursts %d; first burst's last reply sent "
        "to last device printed: %.1f ms; exit code %d\n",
        AsUser ? " as user 65534" : " as root", Clamp ? ", limit 212992" : "", Sent, Lines, Sent - Lines,
        Bursts.Count, double(LastLineNs - LastSentNs) / 1e6, Cli.exitCode());
    const QByteArray Errors = Cli.readAllStandardError().trimmed();
    if (!Errors.isEmpty())
        std::printf("cli: stderr: %s\n", Errors.constData());
    return 0;
}
