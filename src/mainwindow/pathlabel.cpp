/*
 * Draws a path label that shortens its text in the middle to fit whatever width it gets. It asks
 * for no width in layout, so a long path never widens the window.
 */
#include "pathlabel.h"

#include <QPainter>
#include <QStyle>

PathLabel::PathLabel(QWidget *parent) : QLabel(parent)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void PathLabel::setPath(const QString &path)
{
    setText(path);
    setToolTip(path);
}

QSize PathLabel::minimumSizeHint() const
{
    return QSize(0, fontMetrics().height());
}

QSize PathLabel::sizeHint() const
{
    return minimumSizeHint();
}

void PathLabel::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    // Only a positive indent moves the text; a negative one, the QLabel default, counts as none.
    const QRect area = contentsRect().adjusted(indent() > 0 ? indent() : 0, 0, 0, 0);
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width());
    style()->drawItemText(&painter, area, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), shown,
                          foregroundRole());
}
