#include "form1.h"

#include "autostarts.h"
#include "clock.h"
#include "countdown.h"
#include "desktopnotifier.h"
#include "eventlog.h"
#include "fontscale.h"
#include "globals.h"
#include "helpviewer.h"
#include "iconview.h"
#include "messageboxservice.h"
#include "outersize.h"
#include "pathlabel.h"
#include "pictures.h"
#include "relativetime.h"
#include "runnotices.h"
#include "runstatuswatch.h"
#include "schedule.h"
#include "settingsrecord.h"
#include "systray.h"
#include "windowbuttons.h"
#include "windowsweep.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <utility>

namespace {
// The outer size of the window at 96 dots per inch.
constexpr QSize OuterSize(399, 363);
constexpr int TickIntervalMs = 1000;
constexpr int AnimationIntervalMs = 100;
constexpr int DefaultHelpContext = 0;
// A missed run starts this long after it is found, within the minute: the desktop, the
// network and the disks get a moment after a start or a wake-up.
constexpr int MakeUpDelaySeconds = 30;
} // namespace

Form1::Form1(Form1Options options, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Folvex"));
    setWindowIcon(Pictures::windowIcon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // It minimizes into the notification area and closes to exit; it cannot grow.
    offerTitleBarButtons(this, TitleBarButtons::MinimizeAndClose);
    // Clicking the window itself, not a button, gives it the focus that F1 asks for.
    setFocusPolicy(Qt::ClickFocus);

    m_c = buildForm1Controls(this);
    m_menus = buildForm1Menus(this);
    m_tmrSync = new QTimer(this);
    m_tmrSync->setObjectName(QStringLiteral("tmrSync"));
    m_tmrSync->setInterval(TickIntervalMs);
    m_tmrSyncAnim = new QTimer(this);
    m_tmrSyncAnim->setObjectName(QStringLiteral("tmrSyncAnim"));
    m_tmrSyncAnim->setInterval(AnimationIntervalMs);
    m_command = new SyncCommand(std::move(options.runner), this);
    std::function<bool()> trayAvailable = options.trayAvailable;
    if (!trayAvailable)
        trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    m_tray = new SysTray(m_menus.mnuSys, std::move(trayAvailable), this);
    m_notify = options.notify;
    if (!m_notify)
        m_notify = [](const QString &summary, const QString &body) { notifyDesktop(summary, body); };
    m_replaceRunNotice = options.replaceRunNotice;
    if (!m_replaceRunNotice) {
        auto *notice = new ReplaceableNotice(this);
        m_replaceRunNotice = [notice](const QString &summary, const QString &body) {
            notice->show(summary, body);
        };
    }
    // Once a day while sets are stale, whether the window is hidden or not.
    m_status = new RunStatusWatch(
        [this](const QString &text) { m_notify(QStringLiteral("Folvex: copies are not current"), text); },
        this);
    m_autoStarts = new AutoStarts(
        *m_command, [this] { return isHiddenFromUser(); },
        [this](const QString &summary, const QString &body) { m_notify(summary, body); }, this);
    connectControls();
    connectMenus();

    m_tray->add();
    m_c.picSyncAnim->setIcon(Pictures::animationFrame(0));
    scaleLayoutsToFont(this);
    keepOuterSize(this, OuterSize);
    updateTrayDefaultEntry();
    // Read before the first tick keeps the new schedule in its place.
    const QDateTime storedNextDue = RunStatusWatch::storedNextDue();
    refreshRunStatus();
    changeSyncState(gSettings.enabled);
    SyncCommand::scheduleNext();
    if (gSettings.enabled)
        m_status->keepNextDue(gNextSync);
    if (gSettings.enabled && gSettings.advanced.makeUpMissedRuns && storedNextDue.isValid() &&
        storedNextDue <= currentMoment())
        makeUpMissedRun(storedNextDue);
}

Form1::~Form1()
{
    // A run still going must not report to a window that is being taken apart.
    disconnect(m_command, nullptr, this, nullptr);
    m_command->stopAndWait();
}

QString Form1::exitDuringRunMessage()
{
    return QStringLiteral("Please wait until synchronization is complete, or cancel synchronization, "
                          "before exiting the program.");
}

void Form1::connectControls()
{
    connect(m_tmrSync, &QTimer::timeout, this, &Form1::tmrSyncTick);
    connect(m_tmrSyncAnim, &QTimer::timeout, this, &Form1::tmrSyncAnimTick);
    connect(m_c.cmdForceSynchronization, &QPushButton::clicked, this, &Form1::synchronize);
    connect(m_c.cmdCancelSynchronization, &QPushButton::clicked, this, &Form1::cancelSynchronization);
    connect(m_c.cmdMenu, &QPushButton::clicked, this, &Form1::popUpMainMenu);
    connect(m_command, &SyncCommand::started, this, [this] {
        m_tmrSync->stop();
        changeSyncStatus(true);
    });
    connect(m_command, &SyncCommand::progress, this, &Form1::applyProgress);
    connect(m_command, &SyncCommand::finished, this, &Form1::onCommandFinished);
    connect(m_tray, &SysTray::doubleClicked, this, &Form1::quickSyncOrShow);
    connect(m_command, &SyncCommand::historyChanged, this, &Form1::refreshRunStatus);
    connect(m_status, &RunStatusWatch::changed, this, &Form1::applyRunStatus);
    connect(m_tray, &SysTray::notificationAreaLost, this, &Form1::onNotificationAreaLost);
    connect(m_command, &SyncCommand::questionAsked, this, &Form1::onQuestionAsked);
    connect(m_command, &SyncCommand::setsRequested, this, &Form1::setsRequested);
}

void Form1::connectMenus()
{
    const Form1Menus &m = m_menus;
    connect(m.mnuMenuHelpAbout, &QAction::triggered, this, &Form1::aboutRequested);
    connect(m.mnuMenuHelpHelp, &QAction::triggered, this, [this] { showHelp(this, DefaultHelpContext); });
    connect(m.mnuMenuAdvSettings, &QAction::triggered, this, &Form1::advancedSettingsRequested);
    connect(m.mnuMenuSettings, &QAction::triggered, this, &Form1::settingsRequested);
    connect(m.mnuMenuHistory, &QAction::triggered, this, &Form1::historyRequested);
    connect(m.mnuMenuRestore, &QAction::triggered, this, &Form1::restoreRequested);
    connect(m.mnuSysRestore, &QAction::triggered, this, &Form1::restoreRequested);
    connect(m.mnuMenuHide, &QAction::triggered, this, &Form1::HideForm1);
    connect(m.mnuMenuExit, &QAction::triggered, this, &QWidget::close);
    connect(m.mnuSysExit, &QAction::triggered, this, &QWidget::close);
    connect(m.mnuSysShow, &QAction::triggered, this, &Form1::ShowForm1);
    connect(m.mnuSysHide, &QAction::triggered, this, &Form1::HideForm1);
    connect(m.mnuSysForceSynchronization, &QAction::triggered, this,
            [this] { m_command->start(SyncTrigger::Tray); });
    connect(m.mnuSys, &QMenu::aboutToShow, this, &Form1::updateTrayDefaultEntry);
}

// The schedule first: the countdown is written from it.
void Form1::applySettings(bool folvexEnabled)
{
    SyncCommand::scheduleNext();
    changeSyncState(folvexEnabled);
}

void Form1::changeSyncState(bool folvexEnabled)
{
    m_folvexEnabled = folvexEnabled;
    m_c.imgSyncStateEnabled->setIcon(Pictures::stateIcon(true));
    m_c.imgSyncStateDisabled->setIcon(Pictures::stateIcon(false));
    m_c.imgSyncStateEnabled->setVisible(folvexEnabled);
    m_c.imgSyncStateDisabled->setVisible(!folvexEnabled);
    m_c.lblSyncState->setText(QStringLiteral("Folvex is currently ") +
                              (folvexEnabled ? QStringLiteral("enabled.") : QStringLiteral("disabled.")));
    m_autoStarts->applySettings();
    // While a run is going the status box and the timers are the run's until it ends.
    if (m_command->isBusy())
        return;
    m_c.picSyncAnim->setIcon(Pictures::stateIcon(folvexEnabled));
    if (!folvexEnabled)
        m_c.lblSyncStatus->setText(QStringLiteral("Folvex has been disabled."));
    m_c.lblSyncStatus1->clear();
    m_c.lblSyncStatus2->clear();
    m_c.lblSyncStatusSource->setPath(QString());
    m_c.lblSyncStatusDestination->setPath(QString());
    changeSyncPercentLabel(0);
    m_c.pbarSyncStatus->setValue(0);
    if (folvexEnabled) {
        m_tmrSync->start();
        tmrSyncTick();
    } else {
        m_tmrSync->stop();
        m_tmrSyncAnim->stop();
        // Nothing is scheduled, so nothing can be missed.
        m_status->keepNextDue(QDateTime());
    }
}

void Form1::changeSyncStatus(bool syncing)
{
    if (syncing)
        m_tmrSyncAnim->start();
    else
        m_tmrSyncAnim->stop();
    if (!syncing)
        m_c.picSyncAnim->setIcon(Pictures::animationFrame(0));
    if (syncing)
        m_c.lblSyncStatus->setText(QStringLiteral("Folvex is currently synchronizing your files."));
    if (!syncing) {
        changeSyncPercentLabel(0);
        m_c.pbarSyncStatus->setValue(0);
    }
    m_c.cmdForceSynchronization->setEnabled(!syncing);
    m_c.cmdCancelSynchronization->setEnabled(syncing);
    m_menus.mnuSysForceSynchronization->setEnabled(!syncing);
    m_c.lblSyncStatus1->setText(syncing ? QStringLiteral("Synchronizing:") : QString());
    m_c.lblSyncStatus2->setText(syncing ? QStringLiteral("to:") : QString());
    m_c.lblSyncStatusSource->setPath(QString());
    m_c.lblSyncStatusDestination->setPath(QString());
    m_c.cmdMenu->setEnabled(!syncing);
    gSyncing = syncing;
}

void Form1::changeSyncPercentLabel(qint32 percent)
{
    m_c.lblSyncStatusPercent->setText(QString::number(percent) + QStringLiteral("% completed."));
}

void Form1::tmrSyncTick()
{
    // With automatic runs off only the end of a run by hand starts the tick. They stay off:
    // the window says so again, and no countdown or schedule starts of its own.
    if (!m_folvexEnabled) {
        m_lastTick = QDateTime();
        m_makeUpDue = false;
        changeSyncStatus(false);
        changeSyncState(false);
        return;
    }
    const QDateTime now = currentMoment();
    const qint64 difference = minuteDifference(now, gNextSync);
    if (difference != 0)
        changeSyncStatus(false);
    if (difference < 0) {
        // The tick ran before the moment and missed it: the computer slept through it.
        if (gSettings.advanced.makeUpMissedRuns && m_lastTick.isValid() && m_lastTick < gNextSync)
            makeUpMissedRun(gNextSync);
        else
            SyncCommand::scheduleNext();
    } else if (difference == 0) {
        const bool madeUp = std::exchange(m_makeUpDue, false);
        // A run another program holds the lock for is not waited for: the next one is.
        if (m_command->start(SyncTrigger::Schedule, madeUp)) {
            m_lastTick = QDateTime();
            return;
        }
        SyncCommand::scheduleNext();
    }
    m_lastTick = now;
    m_status->keepNextDue(gNextSync);
    m_c.lblSyncStatus->setText(countdownText(minuteDifference(currentMoment(), gNextSync)));
}

// One run for however many moments were missed, soon; the schedule goes on from its end.
void Form1::makeUpMissedRun(const QDateTime &missed)
{
    logEvent(EventCode::None,
             QStringLiteral("Making up a missed synchronization that was due at ") + exactTimeText(missed));
    m_makeUpDue = true;
    gNextSync = currentMoment().addSecs(MakeUpDelaySeconds);
}

void Form1::refreshRunStatus()
{
    m_status->refresh();
}

void Form1::applyRunStatus()
{
    m_tray->icon().setToolTip(m_status->tipText());
    m_tray->setWarningMark(!m_status->staleSets().isEmpty());
}

void Form1::tmrSyncAnimTick()
{
    ++m_animationFrame;
    if (m_animationFrame > Pictures::animationFrameCount - 1)
        m_animationFrame = 0;
    m_c.picSyncAnim->setIcon(Pictures::animationFrame(m_animationFrame));
}

void Form1::synchronize()
{
    m_command->start(SyncTrigger::User);
}

void Form1::cancelSynchronization()
{
    m_command->askCancel();
}

void Form1::applyProgress(const SyncProgress &progress)
{
    if (progress.maximum)
        m_c.pbarSyncStatus->setRange(0, *progress.maximum);
    if (progress.value)
        m_c.pbarSyncStatus->setValue(*progress.value);
    if (progress.percentText)
        m_c.lblSyncStatusPercent->setText(*progress.percentText);
    if (progress.source)
        m_c.lblSyncStatusSource->setPath(*progress.source);
    if (progress.destination)
        m_c.lblSyncStatusDestination->setPath(*progress.destination);
}

void Form1::onCommandFinished()
{
    // The next tick returns the window to its idle view.
    m_tmrSync->start();
    // Nobody watched a scheduled run fail: the desktop tells.
    const SyncOutcome &outcome = m_command->lastOutcome();
    // One notification stands for them all, however many runs fail while nobody looks.
    if (isUnattended(m_command->lastTrigger()) && isFailedOutcome(outcome.end) && isHiddenFromUser())
        m_replaceRunNotice(failedOutcomeSummary(),
                           failedRunNoticeText(outcome, qMax(1, m_status->failedRunsSinceSuccess())));
    if (m_forcedExit && !m_exited)
        close();
}

// A scheduled run's question that nobody sees would wait unnoticed; the desktop tells.
void Form1::onQuestionAsked(int setNumber, const SyncSet &set, const QString &question, int limitMinutes)
{
    if (!isUnattended(m_command->lastTrigger()) || !isHiddenFromUser())
        return;
    m_replaceRunNotice(waitingNoticeSummary(),
                       waitingNoticeText(setNumber, set, question, limitMinutes, currentMoment()));
}

void Form1::quickSyncOrShow()
{
    if (!gSettings.advanced.quickSync)
        ShowForm1();
    else if (!gSyncing)
        m_command->start(SyncTrigger::Tray);
}

void Form1::setQuickSyncTrayImage(bool quickSync)
{
    m_tray->setQuickSyncImage(quickSync);
    updateTrayDefaultEntry();
}

void Form1::updateTrayDefaultEntry()
{
    m_menus.mnuSys->setDefaultAction(gSettings.advanced.quickSync ? m_menus.mnuSysForceSynchronization
                                                                  : m_menus.mnuSysShow);
}

void Form1::popUpMainMenu()
{
    const QPoint centre(m_c.cmdMenu->width() / 2, m_c.cmdMenu->height() / 2);
    m_menus.mnuMenu->popup(m_c.cmdMenu->mapToGlobal(centre));
}
