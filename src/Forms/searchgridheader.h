#pragma once

#include <QHeaderView>

// The heading row: drawn flat in the light 3D colour with dark grey text, never
// highlighted and without a sort arrow. A heading click is a left press and a
// left release over the same section; the press that opens a double click does
// not count as one. A context menu request is handed to the table's cell
// area, so the table's popup menu serves the heading row too.
class TSearchGridHeader final : public QHeaderView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSearchGridHeader)

public:
    explicit TSearchGridHeader(QWidget *Parent = nullptr);

signals:
    void HeadingClicked(int Column);
    void DblClick();

protected:
    void paintEvent(QPaintEvent *Event) override;
    void paintSection(QPainter *Painter, const QRect &Rect, int LogicalIndex) const override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    void contextMenuEvent(QContextMenuEvent *Event) override;

private:
    int PressedSection = -1;
};
