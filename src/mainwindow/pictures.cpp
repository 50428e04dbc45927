#include "pictures.h"

#include <QHash>

namespace {

QIcon cachedIcon(const QString &name)
{
    static QHash<QString, QIcon> icons;
    auto found = icons.constFind(name);
    if (found == icons.constEnd())
        found = icons.insert(name, QIcon(QStringLiteral(":/icons/") + name));
    return *found;
}

} // namespace

namespace Pictures {

QIcon stateIcon(bool enabled)
{
    return cachedIcon(enabled ? QStringLiteral("state-enabled.svg") : QStringLiteral("state-disabled.svg"));
}

QIcon animationFrame(int index)
{
    const int frame = qBound(0, index, animationFrameCount - 1);
    return cachedIcon(QStringLiteral("anim-%1.svg").arg(frame, 2, 10, QLatin1Char('0')));
}

QIcon trayIcon(bool quickSync)
{
    return cachedIcon(quickSync ? QStringLiteral("tray-quicksync.svg") : QStringLiteral("tray-normal.svg"));
}

QIcon windowIcon()
{
    return stateIcon(true);
}

} // namespace Pictures
