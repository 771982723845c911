/*
 * A table cell that keeps a device's bytes and builds its display text from them on each request;
 * other roles go to the base item.
 */
#include "devicecellitem.h"

#include "devicerow.h"

TDeviceCellItem::TDeviceCellItem(const QByteArray &Bytes, qsizetype DeviceIndex)
    : QTableWidgetItem(UserType)
    , Kept(CellBytes(Bytes))
    , Index(DeviceIndex)
{
    // Without ItemIsEditable, cells can be selected but not edited.
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}

QVariant TDeviceCellItem::data(int Role) const
{
    switch (Role) {
    case Qt::DisplayRole:
        return QString::fromUtf8(Kept);
    case BytesRole:
        return Kept;
    default:
        return QTableWidgetItem::data(Role);
    }
}
