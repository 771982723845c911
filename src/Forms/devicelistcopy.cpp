#include "devicelistcopy.h"

#include "searchgrid.h"

#include <QItemSelectionModel>
#include <QModelIndex>

#include <algorithm>

namespace {

QString CellText(const QByteArray &Bytes)
{
    QString Text = QString::fromUtf8(Bytes);
    for (QChar &Character : Text) {
        if (Character == u'\t' || Character == u'\r' || Character == u'\n')
            Character = u' ';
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
    std::sort(Selected.begin(), Selected.end());

    const QList<QList<QByteArray>> All = Grid.DeviceRows();
    QList<QList<QByteArray>> Result;
    for (const int Row : Selected) {
        if (Row >= 0 && Row < All.size())
            Result.append(All[Row]);
    }
    return Result;
}
