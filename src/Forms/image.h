#pragma once

#include <QPixmap>
#include <QWidget>

// A picture drawn at its own size from the top-left corner and cut to the
// widget's bounds. Unlike a label it looks the same while disabled.
class TImage : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TImage)
    Q_PROPERTY(QPixmap Picture READ Picture WRITE setPicture)

public:
    explicit TImage(QWidget *Parent = nullptr);

    [[nodiscard]] QPixmap Picture() const { return Pixmap; }
    void setPicture(const QPixmap &Value);

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    QPixmap Pixmap;
};
