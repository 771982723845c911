#include "devicelines.h"

#include "csvwriter.h"
#include "devicerow.h"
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

QByteArray CsvHeaderLine()
{
    return TCsvWriter::EncodeLine(DeviceListHeadings());
}

QByteArray CsvLine(const TFoundDevice &Found)
{
    return TCsvWriter::EncodeLine(DeviceListRow(Found.Number, Found.Device));
}

QByteArray TableHeaderLine()
{
    return TableRow(DeviceListHeadings());
}

QByteArray TableLine(const TFoundDevice &Found)
{
    return TableRow(DeviceListRow(Found.Number, Found.Device));
}

QByteArray TsvLine(const TFoundDevice &Found)
{
    const QList<QByteArray> Cells = DeviceListRow(Found.Number, Found.Device);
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
