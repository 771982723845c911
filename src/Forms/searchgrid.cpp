#include "searchgrid.h"

#include "device.h"
#include "devicecellitem.h"
#include "devicerow.h"
#include "searchgriddelegate.h"
#include "searchgridheader.h"
#include "searchgridwidths.h"

#include <QCollator>
#include <QHelpEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr int MACColumn = 2;
constexpr int IPColumn = 3;
constexpr int RepaintHoldMs = 40;

QStringList HeadingTexts()
{
    QStringList Texts;
    for (const QByteArray &Heading : DeviceListHeadings())
        Texts.append(QString::fromLatin1(Heading));
    return Texts;
}

QByteArray ItemBytes(const QTableWidgetItem *Item)
{
    return Item ? Item->data(TDeviceCellItem::BytesRole).toByteArray() : QByteArray();
}

// Locale-aware and case-insensitive; runs of digits compare as numbers, so
// row 9 sorts before row 10, "Pump 9" before "Pump 10" and 192.168.1.9
// before 192.168.1.10.
QCollator RowCollator()
{
    QLocale Locale;
    // Qt's collator compares plain code points in the C locale, numeric mode
    // ignored; English collation is the neutral order instead.
    if (Locale.language() == QLocale::C)
        Locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator Collator(Locale);
    Collator.setCaseSensitivity(Qt::CaseInsensitive);
    Collator.setNumericMode(true);
    return Collator;
}

} // namespace

TSearchGrid::TSearchGrid(QWidget *Parent)
    : QTableWidget(0, SearchGridColumnCount, Parent)
    , Header(new TSearchGridHeader(this))
{
    setHorizontalHeader(Header);
    setHorizontalHeaderLabels(HeadingTexts());
    QFont HeadingFont;
    HeadingFont.setPixelSize(16);
    Header->setFont(HeadingFont);

    // Row numbers live in the first column, so there is no row header.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setCornerButtonEnabled(false);

    setItemDelegate(new TSearchGridDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSortingEnabled(false);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    connect(Header, &TSearchGridHeader::HeadingClicked, this, &TSearchGrid::HeadingClick);
    connect(Header, &TSearchGridHeader::DblClick, this, &TSearchGrid::DblClick);
    ApplyColumnWidths();
}

void TSearchGrid::SetLocalAddresses(const QList<TLocalAddress> &LocalAddresses)
{
    Diagnosis.SetLocalAddresses(LocalAddresses);
}

void TSearchGrid::AddDevice(const TDevice &Device, const QString &HeardOn)
{
    const int Row = rowCount();
    insertRow(Row);
    const QList<QByteArray> Cells = DeviceListRow(Row + 1, Device);
    // The first cell knows the row's device, and moves with the row when sorted.
    setItem(Row, 0, new TDeviceCellItem(Cells[0], Diagnosis.Add(Device, HeardOn)));
    for (int Column = 1; Column < SearchGridColumnCount; ++Column)
        setItem(Row, Column, new TDeviceCellItem(Cells[Column]));

    if (Row == 0)
        setCurrentCell(0, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    HoldRepaint();
}

// Thousands of devices may answer one probe at once, and repainting the
// table after each row would cost far more than adding it: while rows
// arrive, the table is repainted at most every RepaintHoldMs.
void TSearchGrid::HoldRepaint()
{
    if (RepaintHeld)
        return;
    RepaintHeld = true;
    setUpdatesEnabled(false);
    QTimer::singleShot(RepaintHoldMs, this, [this] {
        RepaintHeld = false;
        setUpdatesEnabled(true);
    });
}

void TSearchGrid::Clear()
{
    setRowCount(0);
    Diagnosis.Clear();
}

QString TSearchGrid::RowToolTip(int Row) const
{
    const auto *Cell = dynamic_cast<const TDeviceCellItem *>(item(Row, 0));
    const qsizetype Index = Cell ? Cell->DeviceIndex() : -1;
    return Index >= 0 ? Diagnosis.Explanation(Index) : QString();
}

bool TSearchGrid::viewportEvent(QEvent *Event)
{
    if (Event->type() != QEvent::ToolTip)
        return QTableWidget::viewportEvent(Event);
    const auto *Help = static_cast<QHelpEvent *>(Event);
    const QModelIndex Index = indexAt(Help->pos());
    const QString Text = Index.isValid() ? RowToolTip(Index.row()) : QString();
    if (Text.isEmpty()) {
        QToolTip::hideText();
        Event->ignore();
        return true;
    }
    // Shown as long as the mouse stays on the row; rich text so that it wraps.
    const QRect Row = visualRect(model()->index(Index.row(), 0)) |
                      visualRect(model()->index(Index.row(), SearchGridColumnCount - 1));
    QToolTip::showText(Help->globalPos(), Qt::convertFromPlainText(Text, Qt::WhiteSpaceNormal), viewport(),
                       Row);
    return true;
}

QList<QByteArray> TSearchGrid::Headings() const
{
    return DeviceListHeadings();
}

QList<QList<QByteArray>> TSearchGrid::DeviceRows() const
{
    QList<QList<QByteArray>> Result;
    Result.reserve(rowCount());
    for (int Row = 0; Row < rowCount(); ++Row) {
        QList<QByteArray> Fields;
        Fields.reserve(SearchGridColumnCount);
        for (int Column = 0; Column < SearchGridColumnCount; ++Column)
            Fields.append(ItemBytes(item(Row, Column)));
        Result.append(Fields);
    }
    return Result;
}

QString TSearchGrid::CurrentIPAddress() const
{
    const QTableWidgetItem *Cell = currentRow() >= 0 ? item(currentRow(), IPColumn) : nullptr;
    return Cell ? Cell->text() : QString();
}

void TSearchGrid::resizeEvent(QResizeEvent *Event)
{
    QTableWidget::resizeEvent(Event);
    ApplyColumnWidths();
}

void TSearchGrid::ApplyColumnWidths()
{
    // The outer width, frame included, as the proportions were laid out for.
    const auto Widths = SearchGridColumnWidths(width());
    for (int Column = 0; Column < SearchGridColumnCount; ++Column)
        setColumnWidth(Column, Widths[Column]);
}

// Only the left button selects: the right one opens the window's popup menu
// over the current selection, which must stay as it is. A press outside the
// cells leaves the current row alone too.
void TSearchGrid::mousePressEvent(QMouseEvent *Event)
{
    if (Event->button() != Qt::LeftButton) {
        Event->accept();
        return;
    }
    LeftPressIgnored = !indexAt(Event->position().toPoint()).isValid();
    if (LeftPressIgnored) {
        Event->accept();
        return;
    }
    QTableWidget::mousePressEvent(Event);
}

void TSearchGrid::mouseMoveEvent(QMouseEvent *Event)
{
    // A drag that began outside the cells selects nothing either.
    if (LeftPressIgnored && Event->buttons().testFlag(Qt::LeftButton)) {
        Event->accept();
        return;
    }
    QTableWidget::mouseMoveEvent(Event);
}

void TSearchGrid::mouseReleaseEvent(QMouseEvent *Event)
{
    if (Event->button() != Qt::LeftButton || std::exchange(LeftPressIgnored, false)) {
        Event->accept();
        return;
    }
    QTableWidget::mouseReleaseEvent(Event);
}

void TSearchGrid::mouseDoubleClickEvent(QMouseEvent *Event)
{
    if (Event->button() != Qt::LeftButton) {
        Event->accept();
        return;
    }
    QTableWidget::mouseDoubleClickEvent(Event);
    emit DblClick();
}

void TSearchGrid::HeadingClick(int Column)
{
    if (Column == SortCol) {
        SortOrder = SortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    } else {
        SortCol = Column;
        SortOrder = Qt::AscendingOrder;
    }
    SortRows();
}

// Rows move whole, but the current row and the selection stay at their row
// indexes, so the items are moved between cells rather than the rows sorted
// by the model, which would carry the selection along.
void TSearchGrid::SortRows()
{
    const int Rows = rowCount();
    if (Rows < 2)
        return;

    // A MAC's digit runs are pieces of hexadecimal numbers, not decimal ones:
    // compared as text, case ignored, its pairs sort in hex order.
    const QCollator Collator = RowCollator();
    const auto Compare = [&Collator, ByText = SortCol == MACColumn](const QString &A, const QString &B) {
        return ByText ? QString::compare(A, B, Qt::CaseInsensitive) : Collator.compare(A, B);
    };

    struct TRow
    {
        QString Key;
        std::vector<QTableWidgetItem *> Items;
    };
    std::vector<TRow> Taken(static_cast<size_t>(Rows));
    for (int Row = 0; Row < Rows; ++Row) {
        TRow &Entry = Taken[static_cast<size_t>(Row)];
        if (const QTableWidgetItem *KeyItem = item(Row, SortCol))
            Entry.Key = KeyItem->text();
        for (int Column = 0; Column < SearchGridColumnCount; ++Column)
            Entry.Items.push_back(takeItem(Row, Column));
    }

    const bool Descending = SortOrder == Qt::DescendingOrder;
    std::stable_sort(Taken.begin(), Taken.end(), [&Compare, Descending](const TRow &A, const TRow &B) {
        return Descending ? Compare(B.Key, A.Key) < 0 : Compare(A.Key, B.Key) < 0;
    });

    for (int Row = 0; Row < Rows; ++Row)
        for (int Column = 0; Column < SearchGridColumnCount; ++Column)
            setItem(Row, Column, Taken[static_cast<size_t>(Row)].Items[static_cast<size_t>(Column)]);
}
