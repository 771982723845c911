#pragma once

#include "clioptions.h"
#include "csvwriter.h"
#include "devicelines.h"

#include <QString>
#include <QtGlobal>

class QIODevice;

// Writes the devices in one format, each as soon as it comes, so that a
// reader of a pipe sees them during the search.
class TDeviceOutput
{
public:
    // Format is one of the concrete formats, not Automatic.
    TDeviceOutput(QIODevice *Device, TOutputFormat Format);
    Q_DISABLE_COPY_MOVE(TDeviceOutput)

    // The heading, for the formats that have one. False on a failed write.
    bool Begin();
    bool Add(const TFoundDevice &Found);
    [[nodiscard]] QString errorString() const { return Error; }

    // For standard output on a terminal: the CSV shows device texts escaped
    // as the table does, since their exact bytes could drive the terminal.
    // Files and pipes keep the exact bytes.
    void SetEscapedCsv(bool Escaped) { EscapedCsv = Escaped; }

private:
    bool Write(const QByteArray &Bytes);
    bool WriteCsv(const QList<QByteArray> &Fields);

    QIODevice *Device;
    TOutputFormat Format;
    TCsvWriter Csv;
    bool EscapedCsv = false;
    QString Error;
};
