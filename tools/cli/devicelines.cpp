#include "devicelines.h"

#include "csvwriter.h"
#include "devicerow.h"
#include "devicetext.h"
#include "displayedmodel.h"

#include <QJsonArray>
#include <QJsonObject>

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

// QJsonObject sorts its members by name; a device line keeps the order of
// the table, so the object is joined here from values QJsonDocument writes.
void AddMember(QByteArray &Object, const QByteArray &Key, const QByteArray &Json)
{
    if (Object.size() > 1)
        Object += ',';
    Object += JsonValue(QString::fromLatin1(Key));
    Object += ':';
    Object += Json;
}

QByteArray ProblemsJson(const QList<TDeviceProblem> &Problems)
{
    QJsonArray List;
    for (const TDeviceProblem &Problem : Problems)
        List.append(QJsonObject{{QStringLiteral("kind"), DeviceProblemKindName(Problem.Kind)},
                                {QStringLiteral("text"), Problem.Text}});
    return JsonValue(List);
}

// A device text, followed by "<Key>_hex" with its exact bytes when they are
// not all UTF-8.
void AddJsonMember(QByteArray &Object, const QByteArray &Key, const QByteArray &Value)
{
    const TJsonText Text = JsonText(Value);
    AddMember(Object, Key, Text.Literal);
    if (!Text.Exact)
        AddMember(Object, QByteArray(Key + QByteArrayLiteral("_hex")),
                  JsonValue(QString::fromLatin1(Value.toHex())));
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
    AddMember(Object, "number", JsonValue(qint64(Found.Number)));
    AddJsonMember(Object, "name", Device.Name);
    AddJsonMember(Object, "mac", Device.MAC);
    AddJsonMember(Object, "ip", Device.IP);
    AddJsonMember(Object, "mask", Device.Mask);
    AddJsonMember(Object, "gateway", Device.Gateway);
    AddJsonMember(Object, "model", Device.Model);
    AddJsonMember(Object, "displayed_model", DisplayedModel(Device.Model));
    AddJsonMember(Object, "adapter", Found.Adapter.toUtf8());
    AddMember(
        Object, "adapter_prefix_length",
        JsonValue(Found.AdapterPrefixLength < 0 ? QJsonValue() : QJsonValue(Found.AdapterPrefixLength)));
    AddMember(Object, "reachable", JsonValue(IsReachable(Found.Problems)));
    AddMember(Object, "problems", ProblemsJson(Found.Problems));
    Object += "}\n";
    return Object;
}
