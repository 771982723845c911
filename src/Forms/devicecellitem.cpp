#include "devicecellitem.h"

#include "devicerow.h"

TDeviceCellItem::TDeviceCellItem(const QByteArray &Bytes)
    : QTableWidgetItem(UserType)
{
    const QByteArray Kept = CellBytes(Bytes);
    setData(Qt::DisplayRole, QString::fromUtf8(Kept));
    setData(BytesRole, Kept);
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}

QByteArray TDeviceCellItem::Bytes() const
{
    return data(BytesRole).toByteArray();
}
