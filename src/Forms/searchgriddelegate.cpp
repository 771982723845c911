#include "searchgriddelegate.h"

#include "searchgridcolors.h"

#include <QPainter>

TSearchGridDelegate::TSearchGridDelegate(QObject *Parent)
    : QStyledItemDelegate(Parent)
{}

void TSearchGridDelegate::paint(QPainter *Painter, const QStyleOptionViewItem &Option,
                                const QModelIndex &Index) const
{
    const bool Selected = Option.state.testFlag(QStyle::State_Selected);
    const QRect &Cell = Option.rect;

    Painter->save();
    Painter->setClipRect(Cell);
    Painter->fillRect(Cell, Selected ? SearchGridSelectedColor() : SearchGridWhite());
    Painter->setPen(Selected ? SearchGridWhite() : SearchGridTextColor());
    Painter->setFont(Option.font);
    // The text box reaches past the cell so that nothing is wrapped or
    // elided; the clip cuts it at the cell's edge.
    const QRect TextBox(Cell.left() + 2, Cell.top() + 2, QWIDGETSIZE_MAX / 2, QWIDGETSIZE_MAX / 2);
    Painter->drawText(TextBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      Index.data(Qt::DisplayRole).toString());
    Painter->restore();
}
