// The real window during a search, inside a lab of network namespaces:
//   burst N [BYTES]
//              N simulated devices answer one probe at once: rows shown,
//              time from the last reply sent to the last row, peak memory;
//              BYTES is the receive buffer asked for (212992 gives exactly
//              an ordinary user's buffer, as root)
//   hostile N  N mixed datagrams (junk, cut and oversized replies, empty
//              datagrams, duplicates, distinct devices) as fast as possible
//   idle       an address that gets no reply: CPU spent while waiting
// The first two also report the longest the event loop went without running
// a timer during the search (the window cannot react for that long).
#include "benchclock.h"
#include "common.h"
#include "mainform.h"
#include "networklab.h"
#include "panel.h"
#include "productidentifier.h"
#include "program.h"
#include "searchgrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: bench_window burst N [BYTES] | hostile N | idle\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication App(argc, argv);
    const QStringList Arguments = App.arguments();
    const QString Mode = Arguments.value(1);
    const int Count = Arguments.value(2, QStringLiteral("5000")).toInt();
    QStringList SimulatorArguments;
    if (Mode == u"burst")
        SimulatorArguments = {QStringLiteral("--generate"), QString::number(Count)};
    else if (Mode == u"hostile")
        // Five oversized datagrams in a row count as five failed receives and
        // end the address early; this seed sends no such run, so the whole
        // stream is read.
        SimulatorArguments = {QStringLiteral("--send"), QStringLiteral("hostile:%1").arg(Count),
                              QStringLiteral("--seed"), QStringLiteral("2")};
    else if (Mode != u"idle")
        return Usage();

    TNetworkLab Lab;
    const int Host =
        Lab.IsValid() ? Lab.AddHost(QStringLiteral("10.201.1.1/16"), QStringLiteral("10.201.1.2/16")) : -1;
    if (Host < 0 || (!SimulatorArguments.isEmpty() && !Lab.StartSimulator(Host, SimulatorArguments)) ||
        !Lab.Enter()) {
        std::fprintf(stderr, "lab: %s\n", qPrintable(Lab.ErrorString()));
        return 1;
    }

    // As the program does: the window, then the coordinator; the window's
    // automatic first scan runs the search.
    TSearchParameters Parameters;
    if (Mode == u"burst" && Arguments.size() > 3)
        Parameters.ReceiveBufferBytes = Arguments[3].toInt();
    const TProgram Program(Parameters);
    TForm1 *const Window = &Program.Window();
    auto *Grid = Window->findChild<TSearchGrid *>(QStringLiteral("SearchGrid"));
    auto *Status = Window->findChild<TPanel *>(QStringLiteral("SearchFeedbackPanel"));

    qint64 LastRowNs = 0;
    QObject::connect(Grid->model(), &QAbstractItemModel::rowsInserted, Grid,
                     [&] { LastRowNs = MonotonicNs(); });

    // A fast timer measures how long the loop goes without running it while
    // the search runs (the status box is shown exactly then).
    qint64 LastTickNs = -1;
    qint64 LongestGapNs = 0;
    bool SearchSeen = false;
    double CpuAtStart = 0;
    qint64 SearchStartNs = 0;
    double SearchCpu = 0;
    qint64 SearchWallNs = 0;
    QTimer Probe;
    // Waking often would itself cost the CPU the idle run measures.
    Probe.setInterval(Mode == u"idle" ? 100 : 1);
    QObject::connect(&Probe, &QTimer::timeout, &Probe, [&] {
        const qint64 Now = MonotonicNs();
        if (Status->isVisible()) {
            if (!SearchSeen) {
                SearchSeen = true;
                CpuAtStart = ProcessCpuSeconds();
                SearchStartNs = Now;
            }
            if (LastTickNs >= 0)
                LongestGapNs = std::max(LongestGapNs, Now - LastTickNs);
            LastTickNs = Now;
        } else if (SearchSeen && !ProdIdentifier->Busy) {
            SearchCpu = ProcessCpuSeconds() - CpuAtStart;
            SearchWallNs = Now - SearchStartNs;
            QCoreApplication::exit(0);
        }
    });
    Probe.start();
    QTimer::singleShot(180'000, &App, [] {
        IsExiting = true;
        QCoreApplication::exit(1);
    });

    Window->show();
    const int Result = QApplication::exec();

    const quint64 Dropped = ProdIdentifier->RepliesDroppedBySystem + ProdIdentifier->RepliesDroppedByQueue;

    const TSimulatorBursts Bursts = SimulatorBursts(Lab.SimulatorOutput(Host));
    const auto [Sent, LastSentNs] = Bursts.First;
    std::printf("%s: rows shown %d", qPrintable(Mode), Grid->rowCount());
    if (Sent > 0)
        std::printf(" of %lld datagrams sent; bursts %d; first burst's last datagram sent to last row shown: "
                    "%.1f ms",
                    Sent, Bursts.Count, double(LastRowNs - LastSentNs) / 1e6);
    std::printf("\n");
    if (Dropped > 0)
        std::printf("%s: replies dropped before they were read: %llu; probes sent again %d, rows may be "
                    "missing: %s\n",
                    qPrintable(Mode), Dropped, ProdIdentifier->ProbesRepeated,
                    ProdIdentifier->DevicesMayBeMissing ? "yes" : "no");
    if (Mode != u"idle")
        std::printf("%s: longest the event loop was busy during the search: %.1f ms\n", qPrintable(Mode),
                    double(LongestGapNs) / 1e6);
    std::printf("%s: search %.2f s, CPU %.1f ms (%.2f%% of one core), peak RSS %.1f MB\n", qPrintable(Mode),
                double(SearchWallNs) / 1e9, SearchCpu * 1e3, 100.0 * SearchCpu / (double(SearchWallNs) / 1e9),
                ProcessMemoryMb("VmHWM"));
    return Result;
}
