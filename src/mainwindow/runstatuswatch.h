#pragma once

#include "runstate.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>

// What the notification area tells about the kept history: the last run and the sets not
// copied completely for longer than Advanced Settings allow. It looks again every minute,
// since a set grows stale without any run, and keeps the next scheduled moment in the store
// so that a start after it can tell that it was missed.
class RunStatusWatch : public QObject
{
    Q_OBJECT
public:
    // notify tells the user on the desktop; called at most once a day while sets are stale.
    explicit RunStatusWatch(std::function<void(const QString &)> notify = nullptr, QObject *parent = nullptr);

    // Reads the store and the settings again.
    void refresh();
    QString tipText() const { return m_tipText; }
    const QList<StaleSet> &staleSets() const { return m_stale; }
    // The runs in the history that failed since the last one that succeeded.
    int failedRunsSinceSuccess() const { return m_failedRuns; }
    // The next scheduled moment as the store had it when the program started.
    static QDateTime storedNextDue();

    // Keeps next (invalid: nothing scheduled) in the store when it changed. The store is
    // written under the run lock; while a run holds it, a later call writes it.
    void keepNextDue(const QDateTime &next);

signals:
    void changed();

private:
    bool saveUnderRunLock(const std::function<void(RunState &)> &change);

    std::function<void(const QString &)> m_notify;
    QTimer m_minute;
    QString m_tipText;
    QList<StaleSet> m_stale;
    int m_failedRuns = 0;
    QDateTime m_keptNextDue;
    bool m_nextDueKept = false;
};
