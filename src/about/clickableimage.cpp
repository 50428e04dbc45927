/*
 * A label that turns left-button clicks into signals; pressing and then releasing outside the
 * picture emits nothing.
 */
#include "clickableimage.h"

#include <QIcon>
#include <QMouseEvent>

ClickableImage::ClickableImage(QWidget *parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
}

void ClickableImage::setPicture(const QString &resourcePath, const QSize &size)
{
    setFixedSize(size);
    setPixmap(QIcon(resourcePath).pixmap(size, devicePixelRatioF()));
}

void ClickableImage::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void ClickableImage::mouseReleaseEvent(QMouseEvent *event)
{
    const bool wasPressed = m_pressed;
    m_pressed = false;
    event->accept();
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

// Qt delivers a double-click in place of the second press, so the second release finds no press: a
// double-click emits clicked once and doubleClicked once.
void ClickableImage::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}
