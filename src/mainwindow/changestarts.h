#pragma once

#include "syncset.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class PendingRun;
class QuietPeriod;
class SourceTreeWatch;
class SyncCommand;

// Runs each set copied soon after its files change once its source has been quiet for the
// quiet time of the advanced settings, copying only new and changed files; while automatic
// synchronization is on. A set whose run cannot start (another program runs) waits one more
// quiet time. A source with more folders than the system has watches for is watched as far
// as they go, and the log and the desktop say so once.
class ChangeStarts : public QObject
{
    Q_OBJECT
public:
    using Notify = std::function<void(const QString &summary, const QString &body)>;

    ChangeStarts(SyncCommand &command, Notify notify, QObject *parent);
    ~ChangeStarts() override;

    // Watches the sets gSyncSets and gSettings now ask for; a set watched already and
    // unchanged keeps its watch.
    void applySettings();

    // The sets watched now.
    QList<SyncSet> watchedSets() const;
    // The watch of a set watched now; for tests.
    SourceTreeWatch *watchOf(const SyncSet &set) const;
    QuietPeriod *quietPeriodOf(const SyncSet &set) const;

    static QString partialWatchSummary();
    // The log line and the notification's text when watches ran out.
    static QString partialWatchText(const SyncSet &set, int watched, const QString &firstLeftOut);

private:
    struct Watched;
    void watch(const SyncSet &set, int quietSeconds);
    const Watched *find(const SyncSet &set) const;

    SyncCommand &m_command;
    Notify m_notify;
    PendingRun *m_pending;
    std::vector<std::unique_ptr<Watched>> m_watched;
    int m_quietSeconds = 0;
};
