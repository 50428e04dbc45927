#pragma once

class QAction;
class QMenu;
class QWidget;

// The main window's two pop-up menus. Entries and separators carry their names as object
// names; the help submenu is the QMenu "mnuMenuHelp".
struct Form1Menus {
    QMenu *mnuMenu = nullptr;
    QAction *mnuMenuCancel = nullptr;
    QMenu *mnuMenuHelp = nullptr;
    QAction *mnuMenuHelpAbout = nullptr;
    QAction *mnuMenuHelpHelp = nullptr;
    QAction *mnuMenuAdvSettings = nullptr;
    QAction *mnuMenuSettings = nullptr;
    QAction *mnuMenuHistory = nullptr;
    QAction *mnuMenuRestore = nullptr;
    QAction *mnuMenuHide = nullptr;
    QAction *mnuMenuExit = nullptr;

    QMenu *mnuSys = nullptr;
    QAction *mnuSysExit = nullptr;
    QAction *mnuSysShow = nullptr;
    QAction *mnuSysHide = nullptr;
    QAction *mnuSysForceSynchronization = nullptr;
    QAction *mnuSysRestore = nullptr;
    QAction *mnuSysCancel = nullptr;
};

// Creates both menus, owned by owner; their entries are not connected yet.
Form1Menus buildForm1Menus(QWidget *owner);
