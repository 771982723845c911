#pragma once

#include <QByteArray>
#include <QTableWidgetItem>

// One cell of a device row: shows the bytes as UTF-8 and keeps them as they
// came, so that an export writes what the device sent. A zero byte ends the
// text, both shown and kept. Only the bytes are stored; the text is made
// when it is drawn, which keeps a table of tens of thousands of rows small.
class TDeviceCellItem final : public QTableWidgetItem
{
public:
    static constexpr int BytesRole = Qt::UserRole;

    // DeviceIndex: which device of the table the row shows, on a row's first cell.
    explicit TDeviceCellItem(const QByteArray &Bytes, qsizetype DeviceIndex = -1);

    [[nodiscard]] QByteArray Bytes() const { return Kept; }
    [[nodiscard]] qsizetype DeviceIndex() const { return Index; }
    [[nodiscard]] QVariant data(int Role) const override;

private:
    const QByteArray Kept;
    const qsizetype Index;
};
