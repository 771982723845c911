/*
 * Paints a filled rectangle with an optional one-pixel bevel and a centred caption, and turns a
 * left-button press and release over it into a Click signal. Colour and font colour are kept as
 * optional own values; while unset, the getters climb to the nearest enclosing panel in the same
 * window, and finally fall back to a palette. Choosing a bevel also sets the contents margins, so
 * that children are laid out inside the edge. A caption change repaints and tells assistive
 * technology.
 */
#include "panel.h"

#include "lclcolor.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>

#include <utility>

TPanel::TPanel(QWidget *Parent)
    : QWidget(Parent)
{
    setBevelOuter(bvRaised);
}

void TPanel::setBevelOuter(TBevelCut Value)
{
    Bevel = Value;
    // A bevel takes one pixel on each side; bvNone leaves children flush with the edge.
    const int Width = Bevel == bvNone ? 0 : 1;
    setContentsMargins(Width, Width, Width, Width);
    update();
}

void TPanel::setCaption(const QString &Value)
{
    // An unchanged caption returns early, with no repaint and no accessibility announcement.
    if (Value == Text)
        return;
    Text = Value;
    update();
    // A screen reader announces the status box's new text as it changes.
    QAccessibleEvent Changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&Changed);
}

const TPanel *TPanel::EnclosingPanel() const
{
    // The walk stops at the window, so a panel never takes its colours from one in another
    // top-level window.
    for (const QWidget *Ancestor = parentWidget(); Ancestor && !Ancestor->isWindow();
         Ancestor = Ancestor->parentWidget()) {
        if (const auto *Panel = qobject_cast<const TPanel *>(Ancestor))
            return Panel;
    }
    return nullptr;
}

int TPanel::Color() const
{
    if (OwnColor)
        return *OwnColor;
    if (const TPanel *Panel = EnclosingPanel())
        return Panel->Color();
    // With no enclosing panel, the parent's window colour is used; a panel without a parent uses
    // its own palette.
    return ToLclColor(parentWidget() ? parentWidget()->palette().color(QPalette::Window)
                                     : palette().color(QPalette::Window));
}

void TPanel::setColor(int Value)
{
    OwnColor = Value;
    // Repaints the panels inside that follow this one too.
    update();
}

int TPanel::FontColor() const
{
    if (OwnFontColor)
        return *OwnFontColor;
    if (const TPanel *Panel = EnclosingPanel())
        return Panel->FontColor();
    return ToLclColor(palette().color(QPalette::Active, QPalette::WindowText));
}

void TPanel::setFontColor(int Value)
{
    OwnFontColor = Value;
    update();
}

void TPanel::setFontPixelSize(int Value)
{
    QFont Font = font();
    Font.setPixelSize(Value);
    setFont(Font);
}

void TPanel::SetFontBold(bool Bold)
{
    QFont Font = font();
    Font.setBold(Bold);
    setFont(Font);
}

void TPanel::paintEvent(QPaintEvent * /*Event*/)
{
    QPainter Painter(this);
    const QRect Area = rect();
    Painter.fillRect(Area, LclColor(Color()));

    if (Bevel != bvNone && !Area.isEmpty()) {
        // The same edges whether the panel is enabled or not: only the
        // caption shows that it is disabled.
        const QColor Light = palette().color(QPalette::Active, QPalette::Light);
        const QColor Dark = palette().color(QPalette::Active, QPalette::Dark);
        // Raised gives light top and left edges and dark bottom and right edges; lowered swaps
        // them.
        const QColor &TopLeft = Bevel == bvRaised ? Light : Dark;
        const QColor &BottomRight = Bevel == bvRaised ? Dark : Light;
        // Filled one-pixel bands rather than lines, so that the edges stay
        // whole when the window is scaled by a fraction.
        const int W = Area.width();
        const int H = Area.height();
        Painter.fillRect(QRect(0, 0, W, 1), TopLeft);
        Painter.fillRect(QRect(0, 0, 1, H), TopLeft);
        // For a 10 by 4 panel the bottom band is row 3 and the right band is column 9. Where the
        // bands meet at the top-right and bottom-left corners, the bottom-right colour wins
        // because it is drawn last.
        Painter.fillRect(QRect(0, H - 1, W, 1), BottomRight);
        Painter.fillRect(QRect(W - 1, 0, 1, H), BottomRight);
    }

    if (!Text.isEmpty()) {
        Painter.setFont(font());
        Painter.setPen(isEnabled() ? LclColor(FontColor())
                                   : palette().color(QPalette::Disabled, QPalette::WindowText));
        Painter.drawText(contentsRect(), Qt::AlignCenter | Qt::TextSingleLine, Text);
    }
}

void TPanel::enterEvent(QEnterEvent *Event)
{
    QWidget::enterEvent(Event);
    emit MouseEnter();
}

void TPanel::leaveEvent(QEvent *Event)
{
    QWidget::leaveEvent(Event);
    emit MouseLeave();
}

void TPanel::mousePressEvent(QMouseEvent *Event)
{
    // Only the left button arms a click; other buttons get QWidget's default handling.
    if (Event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(Event);
        return;
    }
    Pressed = true;
    Event->accept();
}

void TPanel::mouseReleaseEvent(QMouseEvent *Event)
{
    if (Event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(Event);
        return;
    }
    Event->accept();
    // Pressed is cleared on every left release, so a release without a press on this panel does
    // not count as a click.
    const bool WasPressed = std::exchange(Pressed, false);
    // A press dragged off the panel before release is no click.
    if (WasPressed && rect().contains(Event->position().toPoint()))
        emit Click();
}
