#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QEnterEvent;

// A flat rectangle with an optional 1-pixel bevel and a centred one-line
// caption: the window's bars and frames, and the panels that act as buttons.
// Colours are integers with red in the low byte. A panel's colour and font
// colour follow the nearest enclosing panel until they are set; its font
// follows the parent's as Qt fonts do. Children are laid out inside the bevel.
class TPanel : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPanel)
    // Setter names follow Qt's property convention so that the form
    // description can set them.
    Q_PROPERTY(TBevelCut BevelOuter READ BevelOuter WRITE setBevelOuter)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(int Color READ Color WRITE setColor)
    Q_PROPERTY(bool ParentColor READ ParentColor)
    Q_PROPERTY(int FontColor READ FontColor WRITE setFontColor)
    Q_PROPERTY(int FontPixelSize READ FontPixelSize WRITE setFontPixelSize)

public:
    enum TBevelCut
    {
        bvNone,
        bvLowered,
        bvRaised
    };
    Q_ENUM(TBevelCut)

    explicit TPanel(QWidget *Parent = nullptr);

    [[nodiscard]] TBevelCut BevelOuter() const { return Bevel; }
    void setBevelOuter(TBevelCut Value);

    [[nodiscard]] QString Caption() const { return Text; }
    void setCaption(const QString &Value);

    // The colour shown: the panel's own, else the enclosing panel's, else the
    // parent's window colour.
    [[nodiscard]] int Color() const;
    void setColor(int Value);
    [[nodiscard]] bool ParentColor() const { return !OwnColor; }

    // The caption colour while enabled; a disabled panel draws its caption in
    // the system's disabled-text colour.
    [[nodiscard]] int FontColor() const;
    void setFontColor(int Value);

    [[nodiscard]] int FontPixelSize() const { return font().pixelSize(); }
    void setFontPixelSize(int Value);

    // Bold on or off, every other font setting kept.
    void SetFontBold(bool Bold);

signals:
    void MouseEnter();
    void MouseLeave();
    // The left button pressed and released over the panel.
    void Click();

protected:
    void paintEvent(QPaintEvent *Event) override;
    void enterEvent(QEnterEvent *Event) override;
    void leaveEvent(QEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;

private:
    [[nodiscard]] const TPanel *EnclosingPanel() const;

    TBevelCut Bevel = bvRaised;
    QString Text;
    std::optional<int> OwnColor;
    std::optional<int> OwnFontColor;
    bool Pressed = false;
};
