#pragma once

#include "devicediagnosis.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTableWidget>

class TDevice;
class TSearchGridHeader;

// The device table of the main window: one numbered row per device found, in
// order of arrival until the user sorts by a heading click. It holds the
// window's only copy of the device list; cells keep the bytes the device sent.
class TSearchGrid : public QTableWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSearchGrid)

public:
    explicit TSearchGrid(QWidget *Parent = nullptr);

    // This computer's addresses, against which the rows' devices are judged.
    void SetLocalAddresses(const QList<TLocalAddress> &LocalAddresses);
    // Appends the device as a new bottom row numbered with its position; the
    // texts are copied, nothing refers to Device afterwards. HeardOn: the
    // local address being probed when it answered.
    void AddDevice(const TDevice &Device, const QString &HeardOn = {});
    // Back to the heading row alone, diagnoses gone; the sort column and
    // direction stay.
    void Clear();

    // Why the row's device may be out of reach and what to do, as its
    // tooltip shows it; empty when nothing stands in the way.
    [[nodiscard]] QString RowToolTip(int Row) const;

    [[nodiscard]] QList<QByteArray> Headings() const;
    // Every device row's seven cells as bytes, in the order shown.
    [[nodiscard]] QList<QList<QByteArray>> DeviceRows() const;
    // The current row's IP address; empty while there is no device row.
    [[nodiscard]] QString CurrentIPAddress() const;

    // -1 until the first heading click.
    [[nodiscard]] int SortColumn() const { return SortCol; }
    [[nodiscard]] Qt::SortOrder SortDirection() const { return SortOrder; }

signals:
    // A double click of the left button anywhere in the table, headings included.
    void DblClick();

protected:
    bool viewportEvent(QEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;

private:
    void HoldRepaint();
    void HeadingClick(int Column);
    void SortRows();
    void ApplyColumnWidths();

    TSearchGridHeader *Header;
    // Worked out when a tooltip is asked for, so that rows arrive as fast as
    // without it and a row's text always reflects the devices found so far.
    TDeviceDiagnosis Diagnosis;
    int SortCol = -1;
    Qt::SortOrder SortOrder = Qt::AscendingOrder;
    bool LeftPressIgnored = false;
    bool RepaintHeld = false;
};
