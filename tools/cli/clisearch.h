#pragma once

#include "clioptions.h"
#include "devicediagnosis.h"
#include "searchparameters.h"

#include <QString>
#include <QtGlobal>

class TDevice;
class TDeviceOutput;
class TProductIdentifier;
class TStatusLine;

// Runs one search with the engine the window uses and reports it on the
// command line: each device to the output as it arrives, progress and
// socket failures on standard error.
class TCliSearch
{
public:
    // SharedTerminal: standard output and standard error show on the same
    // terminal, so the progress line steps aside for every device.
    TCliSearch(const TCliOptions &Options, TDeviceOutput &Output, TStatusLine &Status, bool SharedTerminal);
    Q_DISABLE_COPY_MOVE(TCliSearch)

    // The exit status.
    int Run();

private:
    void NextAdaptor(const QString &IPAddress);
    void DeviceFound(const TDevice &Device);
    void SocketError(const QString &IPAddress, const QString &Reason);
    void Summary();
    void ReportDropped(const TProductIdentifier &Identifier);

    const TSearchParameters Parameters;
    TDeviceOutput &Output;
    TStatusLine &Status;
    bool SharedTerminal;
    QString CurrentAdapter;
    TDeviceDiagnosis Diagnosis;
    qsizetype Count = 0;
    bool OutputFailed = false;
    bool SocketFailed = false;
};
