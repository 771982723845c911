#include "devicelines.h"

#include "cellbytes.h"
#include "csvwriter.h"
#include "devicetext.h"
#include "displayedmodel.h"

#include <array>

namespace {

// Number, name, MAC, IP, mask, gateway; the model, last, is not padded.
constexpr std::array<int, 6> TableWidths{3, TableNameWidth, 17, 15, 15, 15};
const QString TableGap = QStringLiteral("  ");

QByteArray TableRow(const QList<QByteArray> &Cells)
{
    QString Line = EscapeDeviceText(Cells[0]).rightJustified(TableWidths[0]);
    for (int Column = 1; Column < int(TableWidths.size()); ++Column)
        Line += TableGap + FitDeviceText(Cells[Column], TableWidths[Column]);
    Line += TableGap + EscapeDeviceText(Cells[6]);
    return Line.toUtf8() + '\n';
}

void AddJsonMember(QByteArray &Object, const char *Key, const QByteArray &Value)
{
    if (Object.size() > 1)
        Object += ',';
    const TJsonText Text = JsonText(Value);
    Object += '"';
    Object += Key;
    Object += "\":";
    Object += Text.Literal;
    if (!Text.Exact) {
        Object += ",\"";
        Object += Key;
        Object += "_hex\":\"";
        Object += Value.toHex();
        Object += '"';
    }
}

} // namespace

QList<QByteArray> DeviceHeadings()
{
    return {QByteArray(),
            QByteArrayLiteral("Device Name"),
            QByteArrayLiteral("MAC Address"),
            QByteArrayLiteral("IP Address"),
            QByteArrayLiteral("Subnet Mask"),
            QByteArrayLiteral("Default Gateway"),
            QByteArrayLiteral("Model")};
}

QList<QByteArray> DeviceCells(const TFoundDevice &Found)
{
    const TDevice &Device = Found.Device;
    return {QByteArray::number(Found.Number),
            CellBytes(Device.Name),
            CellBytes(Device.MAC),
            CellBytes(Device.IP),
            CellBytes(Device.Mask),
            CellBytes(Device.Gateway),
            CellBytes(DisplayedModel(Device.Model))};
}

QByteArray CsvHeaderLine()
{
    return TCsvWriter::EncodeLine(DeviceHeadings());
}

QByteArray CsvLine(const TFoundDevice &Found)
{
    return TCsvWriter::EncodeLine(DeviceCells(Found));
}

QByteArray TableHeaderLine()
{
    return TableRow(DeviceHeadings());
}

QByteArray TableLine(const TFoundDevice &Found)
{
    return TableRow(DeviceCells(Found));
}

QByteArray TsvLine(const TFoundDevice &Found)
{
    const QList<QByteArray> Cells = DeviceCells(Found);
    QString Line = EscapeDeviceText(Cells[0]);
    for (qsizetype Column = 1; Column < Cells.size(); ++Column)
        Line += u'\t' + EscapeDeviceText(Cells[Column]);
    return Line.toUtf8() + '\n';
}

QByteArray JsonLine(const TFoundDevice &Found)
{
    const TDevice &Device = Found.Device;
    QByteArray Object = "{";
    AddJsonMember(Object, "name", Device.Name);
    AddJsonMember(Object, "mac", Device.MAC);
    AddJsonMember(Object, "ip", Device.IP);
    AddJsonMember(Object, "mask", Device.Mask);
    AddJsonMember(Object, "gateway", Device.Gateway);
    AddJsonMember(Object, "model", Device.Model);
    AddJsonMember(Object, "displayed_model", DisplayedModel(Device.Model));
    AddJsonMember(Object, "adapter", Found.Adapter.toUtf8());
    Object += "}\n";
    return Object;
}
