#include "devicecellitem.h"

TDeviceCellItem::TDeviceCellItem(const QByteArray &Bytes)
    : QTableWidgetItem(UserType)
{
    const QByteArray Kept = CellBytes(Bytes);
    setData(Qt::DisplayRole, QString::fromUtf8(Kept));
    setData(BytesRole, Kept);
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}

QByteArray TDeviceCellItem::CellBytes(const QByteArray &Bytes)
{
    const qsizetype End = Bytes.indexOf('\0');
    return End < 0 ? Bytes : Bytes.left(End);
}

QByteArray TDeviceCellItem::Bytes() const
{
    return data(BytesRole).toByteArray();
}
