/*
 * The heading row paints its own flat sections and turns a left press and release over one section
 * into HeadingClicked. It also passes context menu requests on to the table's cell area.
 * PressedSection carries the section from press to release, and a double click clears it.
 */
#include "searchgridheader.h"

#include "searchgridcolors.h"

#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

TSearchGridHeader::TSearchGridHeader(QWidget *Parent)
    : QHeaderView(Qt::Horizontal, Parent)
{
    // Clicks are recognised here; the base class must neither flip a sort
    // indicator nor select a column on a press.
    setSectionsClickable(false);
    setSortIndicatorShown(false);
    setHighlightSections(false);
    setSectionsMovable(false);
    // Fixed sizes, because the grid sets every width from its own width on each resize.
    setSectionResizeMode(QHeaderView::Fixed);
    setStretchLastSection(false);
    // The widths follow the grid's width down to nothing.
    setMinimumSectionSize(0);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignTop);
}

// Each section is painted between save and restore because paintSection changes the clip, pen and
// font, which would otherwise carry over to the next section.
void TSearchGridHeader::paintEvent(QPaintEvent *Event)
{
    // Beyond the last column lies the table's background, not a header.
    QPainter Painter(viewport());
    Painter.fillRect(Event->rect(), palette().color(QPalette::Base));
    for (int Section = 0; Section < count(); ++Section) {
        // Sections narrowed to zero width on a narrow grid are skipped, and so are those outside
        // the damaged area.
        const QRect Rect(sectionViewportPosition(Section), 0, sectionSize(Section), viewport()->height());
        if (Rect.width() > 0 && Rect.intersects(Event->rect())) {
            Painter.save();
            paintSection(&Painter, Rect, Section);
            Painter.restore();
        }
    }
}

// Fills the section in Midlight and draws its right and bottom grid lines. The heading text then
// goes on one line, two pixels in from the top left.
void TSearchGridHeader::paintSection(QPainter *Painter, const QRect &Rect, int LogicalIndex) const
{
    Painter->setClipRect(Rect);
    Painter->fillRect(Rect, palette().color(QPalette::Midlight));

    QStyleOptionViewItem Option;
    Option.initFrom(this);
    // The style hint returns the grid-line colour as an int holding an ARGB value, hence the cast
    // to QRgb.
    const QColor LineColor = QColor::fromRgba(
        static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &Option, this)));
    Painter->setPen(LineColor);
    Painter->drawLine(Rect.topRight(), Rect.bottomRight());
    Painter->drawLine(Rect.bottomLeft(), Rect.bottomRight());

    Painter->setPen(SearchGridTextColor());
    Painter->setFont(font());
    // The box reaches far past the section so that the text is never wrapped or elided; the clip
    // set above cuts it at the section's edge.
    const QRect TextBox(Rect.left() + 2, Rect.top() + 2, QWIDGETSIZE_MAX / 2, QWIDGETSIZE_MAX / 2);
    // Without a model the heading is left blank.
    const QString Text =
        model() ? model()->headerData(LogicalIndex, orientation(), Qt::DisplayRole).toString() : QString();
    Painter->drawText(TextBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, Text);
}

void TSearchGridHeader::mousePressEvent(QMouseEvent *Event)
{
    // Off any section, logicalIndexAt gives -1, which the release then treats as no click.
    if (Event->button() == Qt::LeftButton)
        PressedSection = logicalIndexAt(Event->position().toPoint());
    QHeaderView::mousePressEvent(Event);
}

void TSearchGridHeader::mouseReleaseEvent(QMouseEvent *Event)
{
    // The base class finishes its handling before the signal, whose receiver re-sorts the table.
    QHeaderView::mouseReleaseEvent(Event);
    if (Event->button() != Qt::LeftButton)
        return;
    const int Section = logicalIndexAt(Event->position().toPoint());
    // A press on section 2 and release on section 3 emits nothing, while a press and release both
    // on 2 emits HeadingClicked(2).
    const bool Click = PressedSection >= 0 && Section == PressedSection;
    PressedSection = -1;
    if (Click)
        emit HeadingClicked(Section);
}

void TSearchGridHeader::mouseDoubleClickEvent(QMouseEvent *Event)
{
    // The second press of a double click arrives here rather than in mousePressEvent. Clearing the
    // section means its release emits no HeadingClicked, so a double click sorts once, not twice.
    PressedSection = -1;
    QHeaderView::mouseDoubleClickEvent(Event);
    if (Event->button() == Qt::LeftButton)
        emit DblClick();
}

void TSearchGridHeader::contextMenuEvent(QContextMenuEvent *Event)
{
    // A scroll area ignores mouse context menu requests that reach it from a
    // child, so the request goes to the cell area itself, in its coordinates.
    auto *Table = qobject_cast<QAbstractScrollArea *>(parentWidget());
    // Without a scroll area as parent, the base class handles the request.
    if (!Table) {
        QHeaderView::contextMenuEvent(Event);
        return;
    }
    QWidget *Cells = Table->viewport();
    // Reason, global position and modifiers are kept; only the local position is mapped into the
    // cell area's coordinates.
    QContextMenuEvent Forwarded(Event->reason(), Cells->mapFromGlobal(Event->globalPos()), Event->globalPos(),
                                Event->modifiers());
    QCoreApplication::sendEvent(Cells, &Forwarded);
    // The acceptance is copied back, so a request the cells leave unhandled propagates from the
    // header as usual.
    Event->setAccepted(Forwarded.isAccepted());
}
