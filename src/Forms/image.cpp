/*
 * Keeps a pixmap and paints it unscaled from the top-left, repainting whenever it is replaced.
 */
#include "image.h"

#include <QPainter>

TImage::TImage(QWidget *Parent)
    : QWidget(Parent)
{}

void TImage::setPicture(const QPixmap &Value)
{
    Pixmap = Value;
    update();
}

void TImage::paintEvent(QPaintEvent * /*Event*/)
{
    QPainter Painter(this);
    Painter.drawPixmap(0, 0, Pixmap);
}
