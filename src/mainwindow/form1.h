#pragma once

#include "form1controls.h"
#include "form1menus.h"
#include "synccommand.h"

#include <QWidget>

#include <functional>

class AutoStarts;
class QTimer;
class RunStatusWatch;
class SysTray;

struct Form1Options {
    // How a run is performed; tests script outcomes here.
    SyncRunner runner = realSyncRunner();
    // Whether a notification area exists now; by default Qt's answer.
    std::function<bool()> trayAvailable;
    // Shows a desktop notification; by default through the session bus.
    std::function<void(const QString &summary, const QString &body)> notify;
    // Shows the notification about the runs nobody watches, replacing the one shown before.
    std::function<void(const QString &summary, const QString &body)> replaceRunNotice;
};

// The main window: the state of automatic synchronization, the countdown or the progress
// of the run, the run animation, the synchronize and cancel commands, the notification-area
// icon with its menu, the main menu, and the exit sequence.
class Form1 : public QWidget
{
    Q_OBJECT
public:
    explicit Form1(Form1Options options = Form1Options(), QWidget *parent = nullptr);
    ~Form1() override;

    void ShowForm1();
    // Hides the window into the notification area; minimizes it when there is none.
    void HideForm1();
    // "&Show Folvex" is available while the window is hidden, "H&ide Folvex" while shown.
    void ChangeMnuSysStuff(bool form1Visible);
    // Switches the status box between its idle and synchronizing views.
    void changeSyncStatus(bool syncing);
    void changeSyncPercentLabel(qint32 percent);

    int animationFrame() const { return m_animationFrame; }
    SysTray &sysTray() { return *m_tray; }
    SyncCommand &syncCommand() { return *m_command; }
    RunStatusWatch &runStatus() { return *m_status; }
    AutoStarts &autoStarts() { return *m_autoStarts; }
    // The exit sequence has run: the program is ending.
    bool hasExited() const { return m_exited; }

    static QString exitDuringRunMessage();

public slots:
    // Shows whether automatic synchronization is on; switches the one-second tick with it.
    void changeSyncState(bool folvexEnabled);
    // Settings were saved: the schedule starts again from now, then the state is shown.
    void applySettings(bool folvexEnabled);
    // Shows the QuickSync picture (or the normal one) in the notification area at once.
    void setQuickSyncTrayImage(bool quickSync);
    // The synchronize command ("&Force Synchronization Now").
    void synchronize();
    // The cancel command ("&Cancel Synchronization").
    void cancelSynchronization();
    // A double-click on the icon: QuickSync runs at once, otherwise the window comes back.
    void quickSyncOrShow();
    // The program is told to end (signal, session end): a run in progress is stopped
    // safely first, then the exit sequence runs.
    void endProgram();
    // The program is quitting without having run the exit sequence: stop and finish now.
    void finishBeforeQuit();
    // The one-second tick: starts a due run, renews a missed schedule (or, when missed runs
    // are made up, starts one run soon), writes the countdown. With automatic runs off it
    // ends the view of the run just over and stops.
    void tmrSyncTick();
    // Shows the kept history's news in the notification area: the tip and the warning mark.
    void refreshRunStatus();
    // The animation tick: shows the next frame.
    void tmrSyncAnimTick();

signals:
    void settingsRequested();
    // Settings, opened at "Sources and Destinations".
    void setsRequested();
    void advancedSettingsRequested();
    void aboutRequested();
    void historyRequested();
    // The Restore window, from either menu.
    void restoreRequested();
    // The exit sequence has run and the window is closed; the program may end.
    void exitCompleted();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void connectControls();
    void connectMenus();
    void applyProgress(const SyncProgress &progress);
    void onCommandFinished();
    void popUpMainMenu();
    void updateTrayDefaultEntry();
    bool runExitSequence();
    void applyRunStatus();
    void makeUpMissedRun(const QDateTime &missed);
    bool isHiddenFromUser() const;
    void onNotificationAreaLost();
    void onQuestionAsked(int setNumber, const SyncSet &set, const QString &question, int limitMinutes);

    Form1Controls m_c;
    Form1Menus m_menus;
    QTimer *m_tmrSync = nullptr;
    QTimer *m_tmrSyncAnim = nullptr;
    SyncCommand *m_command = nullptr;
    SysTray *m_tray = nullptr;
    RunStatusWatch *m_status = nullptr;
    AutoStarts *m_autoStarts = nullptr;
    // The tick before this one, while the tick runs without a break; a due moment between it
    // and now was slept through (or the program was stopped).
    QDateTime m_lastTick;
    // The next due run makes up a missed one.
    bool m_makeUpDue = false;
    std::function<void(const QString &, const QString &)> m_notify;
    std::function<void(const QString &, const QString &)> m_replaceRunNotice;
    int m_animationFrame = 0;
    // What the window was last told: whether automatic runs are on.
    bool m_folvexEnabled = false;
    bool m_forcedExit = false;
    bool m_exited = false;
};
