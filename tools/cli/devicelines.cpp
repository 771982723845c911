#include "devicelines.h"

#include "csvwriter.h"
#include "devicerow.h"
#include "devicetext.h"
#include "displayedmodel.h"

#include <algorithm>
#include <array>

namespace {

// Number, name, MAC, IP, mask, gateway; then the model, never shortened, and
// the note.
constexpr std::array<int, 6> TableWidths{3, TableNameWidth, 17, 15, 15, 15};
const QString TableGap = QStringLiteral("  ");

// A line ends with its last text: without a note, the model is not padded.
QByteArray TableRow(const QList<QByteArray> &Cells, const QString &Note)
{
    QString Line = EscapeDeviceText(Cells[0]).rightJustified(TableWidths[0]);
    for (int Column = 1; Column < int(TableWidths.size()); ++Column)
        Line += TableGap + FitDeviceText(Cells[Column], TableWidths[Column]);
    Line += TableGap + EscapeDeviceText(Cells[6]);
    if (!Note.isEmpty())
        Line += QString(std::max(0, TableModelWidth - DeviceTextWidth(Cells[6])), u' ') + TableGap + Note;
    return Line.toUtf8() + '\n';
}

void AddMember(QByteArray &Object, const char *Key, const QByteArray &Json)
{
    if (Object.size() > 1)
        Object += ',';
    Object += '"';
    Object += Key;
    Object += "\":";
    Object += Json;
}

QByteArray ProblemsJson(const QList<TDeviceProblem> &Problems)
{
    QByteArray List = "[";
    for (const TDeviceProblem &Problem : Problems) {
        if (List.size() > 1)
            List += ',';
        List += "{\"kind\":" + JsonText(DeviceProblemKindName(Problem.Kind).toUtf8()).Literal +
                ",\"text\":" + JsonText(Problem.Text.toUtf8()).Literal + '}';
    }
    return List + ']';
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
    return TableRow(DeviceListHeadings(), QStringLiteral("Note"));
}

QByteArray TableLine(const TFoundDevice &Found)
{
    return TableRow(DeviceListRow(Found.Number, Found.Device), ProblemNotes(Found.Problems));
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
    AddMember(Object, "number", QByteArray::number(Found.Number));
    AddJsonMember(Object, "name", Device.Name);
    AddJsonMember(Object, "mac", Device.MAC);
    AddJsonMember(Object, "ip", Device.IP);
    AddJsonMember(Object, "mask", Device.Mask);
    AddJsonMember(Object, "gateway", Device.Gateway);
    AddJsonMember(Object, "model", Device.Model);
    AddJsonMember(Object, "displayed_model", DisplayedModel(Device.Model));
    AddJsonMember(Object, "adapter", Found.Adapter.toUtf8());
    AddMember(Object, "adapter_prefix_length",
              Found.AdapterPrefixLength < 0 ? QByteArray("null")
                                            : QByteArray::number(Found.AdapterPrefixLength));
    AddMember(Object, "reachable", IsReachable(Found.Problems) ? "true" : "false");
    AddMember(Object, "problems", ProblemsJson(Found.Problems));
    Object += "}\n";
    return Object;
}
