#pragma once

#include <QSize>

class QWidget;

// Keeps a window's outer size, the window manager's frame included, at outer for as long as
// the window lives, and brings a window that is shown again back to the place it had. The
// frame's margins are known only once the window manager has framed the window, which it does
// anew after every show; until then the margins last seen stand in. Without a frame the
// window itself is outer. outer is the size drawn for the program's own font: a larger font
// makes it larger alike (FontScale), and it never becomes smaller than the window's layout
// needs, so that no text is cut off.
void keepOuterSize(QWidget *window, const QSize &outer);
