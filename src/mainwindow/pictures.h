#pragma once

#include <QIcon>

// The program's pictures, drawn from SVG so they stay sharp at every scale. Each call for
// the same picture returns the same icon (equal cacheKey()).
namespace Pictures {

constexpr int animationFrameCount = 12;

// The 32 × 32 state pictures; the enabled one is also the first animation frame.
QIcon stateIcon(bool enabled);
// One frame of the run animation, 0 to animationFrameCount - 1.
QIcon animationFrame(int index);
// The notification-area picture: normal, or the QuickSync one; with warning, a warning
// mark lies over its lower right corner.
QIcon trayIcon(bool quickSync, bool warning = false);
QIcon windowIcon();

} // namespace Pictures
