#pragma once

#include <QByteArray>
#include <QTableWidgetItem>

// One cell of a device row: shows the bytes as UTF-8 and keeps them as they
// came, so that an export writes what the device sent. A zero byte ends the
// text, both shown and kept.
class TDeviceCellItem final : public QTableWidgetItem
{
public:
    static constexpr int BytesRole = Qt::UserRole;

    explicit TDeviceCellItem(const QByteArray &Bytes);

    [[nodiscard]] QByteArray Bytes() const;
};
