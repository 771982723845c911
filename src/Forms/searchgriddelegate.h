#pragma once

#include <QStyledItemDelegate>

// Paints a device cell in the table's own colours, whatever the style and the
// focus: the whole cell filled, the text from two pixels in, on one line.
class TSearchGridDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSearchGridDelegate)

public:
    explicit TSearchGridDelegate(QObject *Parent = nullptr);

    void paint(QPainter *Painter, const QStyleOptionViewItem &Option,
               const QModelIndex &Index) const override;
};
