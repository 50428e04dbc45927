#include "guisynchost.h"

#include "errorreport.h"
#include "globals.h"
#include "messageboxservice.h"
#include "timedquestion.h"

#include <QThread>

GuiSyncHost::GuiSyncHost(CancelGate &gate, QObject *parent) : QObject(parent), m_gate(gate)
{}

void GuiSyncHost::prepare()
{
    m_stopNow = false;
    QMutexLocker locker(&m_progressMutex);
    m_progress = SyncProgress();
}

void GuiSyncHost::stop()
{
    m_stopNow = true;
    m_gate.abandon();
}

void GuiSyncHost::onGuiThread(const std::function<void()> &call)
{
    // Checked again on the GUI thread: the program may have begun to end while the call
    // was on its way, and then nobody is to be asked any more.
    const auto unlessStopping = [this, &call] {
        if (!m_stopNow)
            call();
    };
    if (m_stopNow)
        return;
    if (QThread::currentThread() == thread())
        unlessStopping();
    else
        QMetaObject::invokeMethod(this, unlessStopping, Qt::BlockingQueuedConnection);
}

bool GuiSyncHost::askWarning(const QString &text)
{
    bool yes = false;
    onGuiThread([&] { yes = askYesNo(text, MessageIcon::Warning); });
    return yes;
}

WarningAnswer GuiSyncHost::answerWarning(const QString &text)
{
    WarningAnswer answer = WarningAnswer::No;
    int setNumber = 0;
    {
        QMutexLocker locker(&m_progressMutex);
        setNumber = m_setsDone + 1;
    }
    onGuiThread([&] {
        emit questionAsked(setNumber, text, m_answerLimitMinutes);
        answer = askWithinLimit(text, m_answerLimitMinutes);
    });
    return answer;
}

void GuiSyncHost::setProgressRange(int maximum)
{
    QMutexLocker locker(&m_progressMutex);
    m_sets = maximum;
    m_setsDone = 0;
    m_scale = 1;
    m_progress.maximum = maximum;
}

void GuiSyncHost::setProgressValue(int value)
{
    QMutexLocker locker(&m_progressMutex);
    m_setsDone = value;
    m_progress.value = value * m_scale;
}

void GuiSyncHost::setFilesProgress(int done, int total)
{
    QMutexLocker locker(&m_progressMutex);
    if (m_scale == 1) {
        m_scale = filesScale;
        m_progress.maximum = m_sets * m_scale;
    }
    // One short of the whole step until the set ends: its flush may still take long.
    const qint64 within = total > 0 ? qint64(done) * (m_scale - 1) / total : 0;
    const qint64 value = qint64(m_setsDone) * m_scale + within;
    m_progress.value = int(value);
    m_progress.percentText = percentCompletedText(value, qint64(m_sets) * m_scale);
}

void GuiSyncHost::setPercentText(const QString &text)
{
    QMutexLocker locker(&m_progressMutex);
    m_progress.percentText = text;
}

void GuiSyncHost::setCurrentFile(const QString &source, const QString &destination)
{
    QMutexLocker locker(&m_progressMutex);
    m_progress.source = source;
    m_progress.destination = destination;
}

bool GuiSyncHost::cancelRequested()
{
    m_gate.waitForAnswer();
    return gCancelSync || m_stopNow;
}

void GuiSyncHost::reportError(const RunError &error)
{
    // The run's end and the schedule do not wait for the user to read it.
    onGuiThread([&] { reportUnexpectedErrorWithoutWaiting(error); });
}

SyncProgress GuiSyncHost::takeProgress()
{
    QMutexLocker locker(&m_progressMutex);
    return std::exchange(m_progress, SyncProgress());
}
