/*
 * Loads the program's icons from resources and caches them by name, so repeated calls return the
 * same QIcon. The warning tray icon is built once per picture by painting a triangle onto pixmaps
 * of the base icon.
 */
#include "pictures.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QIcon cachedIcon(const QString &name)
{
    // Filled on first use and kept for the whole program; each name is loaded from :/icons/ once.
    static QHash<QString, QIcon> icons;
    auto found = icons.constFind(name);
    if (found == icons.constEnd())
        found = icons.insert(name, QIcon(QStringLiteral(":/icons/") + name));
    return *found;
}

// A yellow triangle with an exclamation mark, in the lower right quarter of a square of
// side size, outlined so that it shows on light and dark panels alike.
void paintWarningMark(QPainter &painter, int size)
{
    // With size 32, side is about 19.8, so the triangle spans from about 12.2 to 32 on both axes.
    const qreal side = size * 0.62;
    const QRectF box(size - side, size - side, side, side);
    QPainterPath triangle;
    triangle.moveTo(box.center().x(), box.top());
    triangle.lineTo(box.right(), box.bottom());
    triangle.lineTo(box.left(), box.bottom());
    triangle.closeSubpath();
    painter.setRenderHint(QPainter::Antialiasing);
    // Pen widths scale with size but never fall below one pixel: 16 gives 1, 64 gives 4.
    painter.setPen(QPen(QColor(0x40, 0x30, 0x00), qMax(1.0, size / 16.0)));
    painter.setBrush(QColor(0xFF, 0xC8, 0x00));
    painter.drawPath(triangle);
    const qreal stroke = qMax(1.0, side / 7.0);
    painter.setPen(QPen(Qt::black, stroke, Qt::SolidLine, Qt::FlatCap));
    const qreal x = box.center().x();
    painter.drawLine(QPointF(x, box.top() + side * 0.35), QPointF(x, box.top() + side * 0.68));
    painter.drawPoint(QPointF(x, box.top() + side * 0.83));
}

QIcon withWarningMark(const QIcon &base)
{
    QIcon marked;
    // Only these sizes carry the mark; QIcon scales from them for any other size asked for.
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap = base.pixmap(QSize(size, size));
        QPainter painter(&pixmap);
        paintWarningMark(painter, size);
        painter.end();
        marked.addPixmap(pixmap);
    }
    return marked;
}

} // namespace

namespace Pictures {

QIcon stateIcon(bool enabled)
{
    return cachedIcon(enabled ? QStringLiteral("state-enabled.svg") : QStringLiteral("state-disabled.svg"));
}

QIcon animationFrame(int index)
{
    // Indexes out of range are clamped: -1 gives frame 0 and 12 gives frame 11, named anim-00.svg
    // to anim-11.svg.
    const int frame = qBound(0, index, animationFrameCount - 1);
    return cachedIcon(QStringLiteral("anim-%1.svg").arg(frame, 2, 10, QLatin1Char('0')));
}

QIcon trayIcon(bool quickSync, bool warning)
{
    const QIcon base =
        cachedIcon(quickSync ? QStringLiteral("tray-quicksync.svg") : QStringLiteral("tray-normal.svg"));
    if (!warning)
        return base;
    static QHash<bool, QIcon> marked;
    auto found = marked.constFind(quickSync);
    if (found == marked.constEnd())
        found = marked.insert(quickSync, withWarningMark(base));
    return *found;
}

QIcon windowIcon()
{
    return stateIcon(true);
}

} // namespace Pictures
