/*
 * Builds tab-separated clipboard text from device rows and picks out the grid's selected rows.
 * SelectedDeviceRows looks up each selected row number in the grid's full row list, skipping any
 * outside it. DeviceRowsText then writes the headings and each row through Line, which cleans
 * every cell with CellText.
 */
#include "devicelistcopy.h"

#include "searchgrid.h"

#include <QItemSelectionModel>
#include <QModelIndex>

#include <algorithm>

namespace {

// Pasted into a terminal, a control character from a device (ESC above
// all) could end bracketed paste and run what follows.
bool IsControl(QChar Character)
{
    // The range 0x7F to 0x9F is DEL and the C1 controls.
    return Character.unicode() < 0x20 || (Character.unicode() >= 0x7F && Character.unicode() <= 0x9F);
}

QString CellText(const QByteArray &Bytes)
{
    QString Text = QString::fromUtf8(Bytes);
    for (QChar &Character : Text) {
        // Tab, CR and LF are tested before IsControl, so they become spaces rather than U+FFFD.
        if (Character == u'\t' || Character == u'\r' || Character == u'\n' ||
            Character.category() == QChar::Separator_Line ||
            Character.category() == QChar::Separator_Paragraph)
            Character = u' ';
        else if (IsControl(Character))
            Character = QChar::ReplacementCharacter;
    }
    return Text;
}

QString Line(const QList<QByteArray> &Cells)
{
    QString Text;
    for (qsizetype Column = 0; Column < Cells.size(); ++Column) {
        if (Column > 0)
            Text += u'\t';
        Text += CellText(Cells[Column]);
    }
    return Text + u'\n';
}

} // namespace

QString DeviceRowsText(const QList<QByteArray> &Headings, const QList<QList<QByteArray>> &Rows)
{
    QString Text = Line(Headings);
    for (const QList<QByteArray> &Row : Rows)
        Text += Line(Row);
    return Text;
}

QList<QList<QByteArray>> SelectedDeviceRows(const TSearchGrid &Grid)
{
    QList<int> Selected;
    for (const QModelIndex &Index : Grid.selectionModel()->selectedRows())
        Selected.append(Index.row());
    // The selection model gives rows in selection order; sorting restores the order shown.
    std::sort(Selected.begin(), Selected.end());

    const QList<QList<QByteArray>> All = Grid.DeviceRows();
    QList<QList<QByteArray>> Result;
    for (const int Row : Selected) {
        if (Row >= 0 && Row < All.size())
            Result.append(All[Row]);
    }
    return Result;
}
