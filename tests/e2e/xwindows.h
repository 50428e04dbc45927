#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

// What the X server and its window manager say about a window, asked through the X
// utilities (xwininfo, xprop, xdotool), so that tests see the frame the window manager drew
// rather than what the toolkit believes.
namespace XWindows {

// The utilities that are missing, or "" when all are there.
QString missingTools();
// Whether a window manager runs on the display.
bool windowManagerRunning();

// The rectangle of the window manager's frame around a window, in screen coordinates; a
// null rectangle while the window is not framed and shown.
QRect outerFrame(WId window);
// Whether the X window itself is mapped and all its ancestors are: it is on the screen.
bool isViewable(WId window);
// The window a window is transient for (WM_TRANSIENT_FOR), 0 for none.
WId transientFor(WId window);
// Whether the window gives the window manager an icon of its own (_NET_WM_ICON).
bool hasIcon(WId window);
// What the window manager lets the user do to the window (_NET_WM_ALLOWED_ACTIONS), each
// without its "_NET_WM_ACTION_" prefix: "CLOSE", "MINIMIZE", "MAXIMIZE_HORZ", ...
QStringList allowedActions(WId window);
// The Motif hints the window gives the window manager (_MOTIF_WM_HINTS): flags, functions,
// decorations, input mode, status; empty when it gives none.
QList<quint32> motifHints(WId window);
// Asks the window manager to minimize the window, as its title-bar button does.
void minimize(WId window);

} // namespace XWindows
