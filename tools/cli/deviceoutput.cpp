/*
 * Writes the device list to Device in one format, one line per call. Begin writes the heading for
 * Table and CSV and nothing for the others, so it comes before the first Add. A failed write keeps
 * its reason for errorString and returns false.
 */
#include "deviceoutput.h"

#include "devicerow.h"
#include "devicetext.h"

#include <QIODevice>

TDeviceOutput::TDeviceOutput(QIODevice *Device, TOutputFormat Format)
    : Device(Device)
    , Format(Format)
    , Csv(Device)
{}

bool TDeviceOutput::Begin()
{
    switch (Format) {
    case TOutputFormat::Table:
        return Write(TableHeaderLine());
    case TOutputFormat::Csv:
        return WriteCsv(DeviceListHeadings());
    case TOutputFormat::Automatic:
    case TOutputFormat::Tsv:
    case TOutputFormat::Json:
        break;
    }
    return true;
}

bool TDeviceOutput::Add(const TFoundDevice &Found)
{
    switch (Format) {
    case TOutputFormat::Csv:
        // The window's own encoder, so that the two exports cannot drift apart.
        return WriteCsv(DeviceListRow(Found.Number, Found.Device));
    case TOutputFormat::Table:
        return Write(TableLine(Found));
    case TOutputFormat::Json:
        return Write(JsonLine(Found));
    case TOutputFormat::Automatic:
    case TOutputFormat::Tsv:
        break;
    }
    // Automatic and Tsv both end here, so an unresolved Automatic gives tab-separated lines.
    return Write(TsvLine(Found));
}

bool TDeviceOutput::Write(const QByteArray &Bytes)
{
    // A short write counts as a failure, not only an error.
    if (Device->write(Bytes) == Bytes.size())
        return true;
    Error = Device->errorString();
    return false;
}

bool TDeviceOutput::WriteCsv(const QList<QByteArray> &Fields)
{
    QList<QByteArray> Shown = Fields;
    if (EscapedCsv) {
        for (QByteArray &Field : Shown)
            Field = EscapeDeviceText(Field).toUtf8();
    }
    if (Csv.WriteLine(Shown))
        return true;
    // The device's reason comes first; when it has none, the CSV writer's own is used.
    Error = Device->errorString().isEmpty() ? Csv.errorString() : Device->errorString();
    return false;
}
