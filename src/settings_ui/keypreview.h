#pragma once

#include <functional>

class QKeyEvent;
class QWidget;

// Lets a window see every key pressed in it before its controls do. The handler returns
// true when it has dealt with the key, which then goes no further.
void installKeyPreview(QWidget *window, std::function<bool(QKeyEvent *)> handler);

bool isEnterKey(const QKeyEvent *key);
// Alt and a letter or digit that no enabled control took as its access key (that of a greyed
// control, or none at all): it reaches the focused control, where a text box would type the
// letter.
bool isUnclaimedAccessKey(const QKeyEvent *key);
// Enter on a focused push button presses it, as the platform's dialogs do; true when one was.
bool clickFocusedButton(QWidget *window);
