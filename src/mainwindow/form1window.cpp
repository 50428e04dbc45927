#include "form1.h"

#include "eventlog.h"
#include "globals.h"
#include "helpviewer.h"
#include "messageboxservice.h"
#include "settingsrecord.h"
#include "systray.h"
#include "windowsweep.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QTimer>

// The window's life: shown, hidden and minimized with the notification area, and ended
// by Exit, the desktop or a signal.

namespace {
constexpr int MainWindowHelpContext = 2;
} // namespace

void Form1::ShowForm1()
{
    show();
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    raise();
    activateWindow();
    ChangeMnuSysStuff(true);
}

void Form1::HideForm1()
{
    if (m_tray->isShown()) {
        // A minimized window stays so while hidden: leaving that state maps it again on X11,
        // which would leave an empty frame on the desktop. ShowForm1 restores it.
        hide();
    } else {
        // Without a notification area a hidden window could not be found again.
        showMinimized();
    }
    ChangeMnuSysStuff(false);
}

bool Form1::isHiddenFromUser() const
{
    return !isVisible() || isMinimized();
}

void Form1::onNotificationAreaLost()
{
    // Hidden with no icon left, the program could not be reached any more.
    if (!isVisible() && !m_exited)
        ShowForm1();
}

void Form1::ChangeMnuSysStuff(bool form1Visible)
{
    m_menus.mnuSysHide->setEnabled(form1Visible);
    m_menus.mnuSysShow->setEnabled(!form1Visible);
}

void Form1::endProgram()
{
    m_forcedExit = true;
    close();
}

void Form1::finishBeforeQuit()
{
    if (m_exited)
        return;
    m_forcedExit = true;
    m_command->stopAndWait();
    if (!m_exited)
        close();
}

bool Form1::runExitSequence()
{
    if (m_forcedExit && m_command->isBusy()) {
        // The run is stopped safely first; its end brings the exit sequence back here.
        m_command->stop();
        closeMessageBoxes();
        return false;
    }
    // The command, not the window's view, tells whether a run is going: the view stays busy
    // until the next tick, up to a second after the run has finished.
    if (m_command->isBusy() && !m_forcedExit) {
        showMessage(exitDuringRunMessage(), MessageIcon::Information, MessageButtons::Ok);
        return false;
    }
    m_tray->remove();
    closeHelp();
    logEvent(EventCode::Shutdown);
    closeOtherWindows(this);
    m_tmrSync->stop();
    m_tmrSyncAnim->stop();
    m_exited = true;
    return true;
}

void Form1::closeEvent(QCloseEvent *event)
{
    if (m_exited || runExitSequence()) {
        event->accept();
        emit exitCompleted();
    } else {
        event->ignore();
    }
}

void Form1::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized() && m_tray->isShown())
        QTimer::singleShot(0, this, [this] {
            if (!isMinimized())
                return;
            // A dialog or message box of the program that is open keeps the notification area
            // from answering, and the window manager minimized it with this window: both come
            // back, or nothing could be reached any more.
            if (QApplication::activeModalWidget())
                ShowForm1();
            else
                HideForm1();
        });
}

void Form1::keyPressEvent(QKeyEvent *event)
{
    // The buttons pass F1 on to the window: help opens wherever the focus is.
    if (event->key() == Qt::Key_F1) {
        showHelp(this, MainWindowHelpContext);
        return;
    }
    QWidget::keyPressEvent(event);
}
