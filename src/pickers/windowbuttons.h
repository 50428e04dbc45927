#pragma once

class QWidget;

// What a window lets the user do from its title bar besides moving it.
enum class TitleBarButtons {
    None,            // a dialog: it leaves through its own buttons, Escape being its Cancel
    MinimizeAndClose // the main window: it cannot grow, so it offers no maximize
};

// Asks the window manager for the title-bar buttons that work and for no others, now and
// whenever the window is shown again. Qt alone cannot ask for a title bar without a close
// button: a window that wants none of the three buttons is given every function, so that the
// window manager offers minimize, maximize and close, which would do nothing here.
void offerTitleBarButtons(QWidget *window, TitleBarButtons buttons);
