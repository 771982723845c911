#include "clisearch.h"

#include "common.h"
#include "deviceoutput.h"
#include "exitcodes.h"
#include "interrupt.h"
#include "localaddresses.h"
#include "productidentifier.h"
#include "statusline.h"

TCliSearch::TCliSearch(const TCliOptions &Options, TDeviceOutput &Output, TStatusLine &Status,
                       bool SharedTerminal)
    : Parameters(Options.Search)
    , Output(Output)
    , Status(Status)
    , SharedTerminal(SharedTerminal)
{}

int TCliSearch::Run()
{
    if (!Output.Begin()) {
        Status.Message(QStringLiteral("zev-search-cli: cannot write the output: ") + Output.errorString());
        return ExitOutputFailed;
    }

    // Every local address counts, also those --adapter leaves out: the
    // computer reaches a device through any of them.
    Diagnosis.SetLocalAddresses(LocalAddresses());
    TProductIdentifier Identifier(Parameters);
    Identifier.OnSearchNextAdaptor = [this](const QString &IPAddress) {
        NextAdaptor(IPAddress);
    };
    Identifier.OnSearchDeviceFound = [this](const TDevice &Device) {
        DeviceFound(Device);
    };
    Identifier.OnSearchSocketError = [this](const QString &IPAddress, const QString &Reason) {
        SocketError(IPAddress, Reason);
    };
    if (!InterruptRequested())
        Identifier.FindDevices();

    Status.Clear();
    Summary();
    ReportDropped(Identifier);
    if (OutputFailed)
        return ExitOutputFailed;
    if (InterruptRequested())
        return ExitInterrupted;
    if (SocketFailed)
        return ExitSocketError;
    return ExitSuccess;
}

void TCliSearch::NextAdaptor(const QString &IPAddress)
{
    // A search clears the cancel flag as it starts; a Ctrl+C that came just
    // before that must still count.
    if (InterruptRequested() || OutputFailed)
        IsExiting = true;
    CurrentAdapter = IPAddress;
    Status.Show(QStringLiteral("Scanning ") + IPAddress);
}

void TCliSearch::DeviceFound(const TDevice &Device)
{
    if (OutputFailed)
        return;
    TFoundDevice Found;
    Found.Number = ++Count;
    Found.Device = Device;
    Found.Adapter = CurrentAdapter;
    Found.AdapterPrefixLength = Diagnosis.LocalAddress(CurrentAdapter).PrefixLength;
    // Printed at once, so judged against the devices found so far: a problem
    // between two devices shows with the second, which names the first.
    Found.Problems = Diagnosis.Problems(Diagnosis.Add(Device, CurrentAdapter));

    if (SharedTerminal)
        Status.Hide();
    const bool Written = Output.Add(Found);
    if (SharedTerminal)
        Status.Restore();
    if (!Written) {
        // Nobody reads the rest, so stop the search rather than probe on.
        OutputFailed = true;
        IsExiting = true;
        Status.Message(QStringLiteral("zev-search-cli: cannot write the output: ") + Output.errorString());
    }
}

void TCliSearch::SocketError(const QString &IPAddress, const QString &Reason)
{
    SocketFailed = true;
    Status.Message(QStringLiteral("zev-search-cli: %1: cannot open UDP port %2: %3")
                       .arg(IPAddress)
                       .arg(Parameters.LocalPort)
                       .arg(Reason));
}

void TCliSearch::ReportDropped(const TProductIdentifier &Identifier)
{
    // Devices that answered and are not listed would otherwise go unnoticed.
    const quint64 BySystem = Identifier.RepliesDroppedBySystem;
    const quint64 ByQueue = Identifier.RepliesDroppedByQueue;
    if (BySystem == 0 && ByQueue == 0)
        return;
    if (BySystem > 0)
        Status.Message(QStringLiteral("zev-search-cli: the system dropped %1 %2 before they could be read")
                           .arg(BySystem)
                           .arg(BySystem == 1 ? QStringLiteral("reply") : QStringLiteral("replies")));
    if (ByQueue > 0)
        Status.Message(QStringLiteral("zev-search-cli: %1 %2 dropped: too many waiting to be read")
                           .arg(ByQueue)
                           .arg(ByQueue == 1 ? QStringLiteral("reply was") : QStringLiteral("replies were")));
    // Lost replies make the engine probe again; say whether that made up for them.
    const int Repeated = Identifier.ProbesRepeated;
    const QString Again = Repeated == 1 ? QStringLiteral("once") : QStringLiteral("%1 times").arg(Repeated);
    if (!Identifier.DevicesMayBeMissing)
        Status.Message(
            QStringLiteral("zev-search-cli: the probe was sent again %1, and every device answered")
                .arg(Again));
    else if (Repeated > 0)
        Status.Message(
            QStringLiteral("zev-search-cli: devices may be missing, though the probe was sent again %1")
                .arg(Again));
    else
        Status.Message(QStringLiteral("zev-search-cli: devices may be missing"));
}

void TCliSearch::Summary()
{
    if (!Status.OnTerminal())
        return;
    QString Text = Count == 0   ? QStringLiteral("No devices found.")
                   : Count == 1 ? QStringLiteral("1 device found.")
                                : QStringLiteral("%1 devices found.").arg(Count);
    if (InterruptRequested())
        Text = QStringLiteral("Scan cancelled. ") + Text;
    Status.Message(Text);
}
