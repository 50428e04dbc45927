/*
 * Paints one QIcon scaled into the widget's fixed square; setIcon stores it and schedules a
 * repaint.
 */
#include "iconview.h"

#include <QPainter>

IconView::IconView(QWidget *parent, int side) : QWidget(parent)
{
    setFixedSize(side, side);
}

void IconView::setIcon(const QIcon &icon)
{
    m_icon = icon;
    update();
}

void IconView::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    m_icon.paint(&painter, rect());
}
