/*
 * Builds the main window's two pop-up menus, the main menu with its Help submenu and the
 * notification-area menu, both owned by the given widget, and records every entry in a Form1Menus.
 * Each entry and separator gets its field's name as its object name. No action is connected here,
 * so callers wire the triggered signals only after buildForm1Menus returns.
 */
#include "form1menus.h"

#include <QMenu>

namespace {

// Adds an action with a Latin-1 caption, where "&" marks the access key. The menu owns the new
// action, and the returned pointer is only a handle to it.
QAction *entry(QMenu *menu, const char *name, const char *caption)
{
    QAction *action = menu->addAction(QString::fromLatin1(caption));
    action->setObjectName(QLatin1String(name));
    return action;
}

void separator(QMenu *menu, const char *name)
{
    // addSeparator returns the separator's QAction, which is named like an ordinary entry.
    menu->addSeparator()->setObjectName(QLatin1String(name));
}

void buildMainMenu(Form1Menus &m, QWidget *owner)
{
    m.mnuMenu = new QMenu(QStringLiteral("Menu"), owner);
    m.mnuMenu->setObjectName(QStringLiteral("mnuMenu"));
    m.mnuMenuCancel = entry(m.mnuMenu, "mnuMenuCancel", "&Cancel");
    separator(m.mnuMenu, "mnuMenuLine1");
    // addMenu creates the submenu owned by mnuMenu; only the QMenu gets an object name, not the
    // action that opens it.
    m.mnuMenuHelp = m.mnuMenu->addMenu(QStringLiteral("&Help"));
    m.mnuMenuHelp->setObjectName(QStringLiteral("mnuMenuHelp"));
    m.mnuMenuHelpAbout = entry(m.mnuMenuHelp, "mnuMenuHelpAbout", "&About Folvex");
    m.mnuMenuHelpHelp = entry(m.mnuMenuHelp, "mnuMenuHelpHelp", "Folvex &Help");
    separator(m.mnuMenu, "mnuMenuLine2");
    m.mnuMenuAdvSettings = entry(m.mnuMenu, "mnuMenuAdvSettings", "Ad&vanced Settings...");
    m.mnuMenuSettings = entry(m.mnuMenu, "mnuMenuSettings", "&Settings...");
    // "&Help" has the H already.
    m.mnuMenuHistory = entry(m.mnuMenu, "mnuMenuHistory", "&Run History...");
    // "&Run History..." has the R already.
    m.mnuMenuRestore = entry(m.mnuMenu, "mnuMenuRestore", "R&estore...");
    separator(m.mnuMenu, "mnuMenuLine3");
    // The access key is "i" because H belongs to Help.
    m.mnuMenuHide = entry(m.mnuMenu, "mnuMenuHide", "H&ide Folvex");
    separator(m.mnuMenu, "mnuMenuLine4");
    // The access key is "x" because E is taken by R&estore.
    m.mnuMenuExit = entry(m.mnuMenu, "mnuMenuExit", "E&xit Folvex");
}

void buildTrayMenu(Form1Menus &m, QWidget *owner)
{
    m.mnuSys = new QMenu(QStringLiteral("System Tray Menu"), owner);
    m.mnuSys->setObjectName(QStringLiteral("mnuSys"));
    // This menu's access keys are separate from the main menu's, so "&Restore..." here can take R.
    m.mnuSysExit = entry(m.mnuSys, "mnuSysExit", "E&xit Folvex");
    separator(m.mnuSys, "mnuSysLine1");
    m.mnuSysShow = entry(m.mnuSys, "mnuSysShow", "&Show Folvex");
    m.mnuSysHide = entry(m.mnuSys, "mnuSysHide", "H&ide Folvex");
    separator(m.mnuSys, "mnuSysLine2");
    m.mnuSysForceSynchronization =
        entry(m.mnuSys, "mnuSysForceSynchronization", "&Force Synchronization Now");
    m.mnuSysRestore = entry(m.mnuSys, "mnuSysRestore", "&Restore...");
    separator(m.mnuSys, "mnuSysLine3");
    m.mnuSysCancel = entry(m.mnuSys, "mnuSysCancel", "&Cancel Menu");
}

} // namespace

// Both menus share owner as parent, so deleting owner deletes them. The returned struct only holds
// pointers, so copying it never copies a menu.
Form1Menus buildForm1Menus(QWidget *owner)
{
    Form1Menus m;
    buildMainMenu(m, owner);
    buildTrayMenu(m, owner);
    return m;
}
