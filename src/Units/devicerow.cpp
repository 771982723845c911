/*
 * Builds the device table's seven cells, headings and rows alike, cutting each device text at its
 * first zero byte. The first heading is empty, above the number column.
 */
#include "devicerow.h"

#include "displayedmodel.h"

QList<QByteArray> DeviceListHeadings()
{
    return {QByteArray(),
            QByteArrayLiteral("Device Name"),
            QByteArrayLiteral("MAC Address"),
            QByteArrayLiteral("IP Address"),
            QByteArrayLiteral("Subnet Mask"),
            QByteArrayLiteral("Default Gateway"),
            QByteArrayLiteral("Model")};
}

QList<QByteArray> DeviceListRow(qsizetype Number, const TDevice &Device)
{
    return {QByteArray::number(Number),
            CellBytes(Device.Name),
            CellBytes(Device.MAC),
            CellBytes(Device.IP),
            CellBytes(Device.Mask),
            CellBytes(Device.Gateway),
            CellBytes(DisplayedModel(Device.Model))};
}

QByteArray CellBytes(const QByteArray &Bytes)
{
    // Bytes without a zero byte come back whole.
    const qsizetype End = Bytes.indexOf('\0');
    return End < 0 ? Bytes : Bytes.left(End);
}
