/*
 * Starts runs for the sets marked copySoonAfterChange. Each such set gets a SourceTreeWatch whose
 * change signals feed a QuietPeriod. When that period is due, the set goes to one shared
 * PendingRun, which starts SourceChanged runs through the command. applySettings matches the
 * watched list to the current settings: it keeps the watches of sets that are still equal and
 * carries over waiting sets that are still wanted. A pending set that is refused is sent back to
 * its quiet period to try again.
 */
#include "changestarts.h"

#include "eventlog.h"
#include "globals.h"
#include "pendingrun.h"
#include "quietperiod.h"
#include "settingsrecord.h"
#include "sourcetreewatch.h"
#include "synccommand.h"

#include <algorithm>

// Owned through unique_ptr, so erasing an entry destroys its watch and quiet period, and their
// connections go with them.
struct ChangeStarts::Watched {
    SyncSet set;
    std::unique_ptr<SourceTreeWatch> tree;
    std::unique_ptr<QuietPeriod> quiet;
};

ChangeStarts::ChangeStarts(SyncCommand &command, Notify notify, QObject *parent)
    : QObject(parent), m_command(command), m_notify(std::move(notify)),
      m_pending(new PendingRun(command, SyncTrigger::SourceChanged, this))
{
    // Changes keep coming while another program runs: the set tries again after the next
    // quiet time.
    connect(m_pending, &PendingRun::refused, this, [this](const QList<SyncSet> &sets) {
        // A refused set that is no longer watched is ignored, because find returns null.
        for (const SyncSet &set : sets)
            if (const Watched *watched = find(set))
                watched->quiet->noteChange();
    });
}

ChangeStarts::~ChangeStarts() = default;

void ChangeStarts::applySettings()
{
    QList<SyncSet> wanted;
    // With syncing disabled, wanted stays empty and every watch is dropped below.
    if (gSettings.enabled)
        std::copy_if(gSyncSets.cbegin(), gSyncSets.cend(), std::back_inserter(wanted),
                     [](const SyncSet &set) { return set.copySoonAfterChange; });
    const int quietSeconds = gSettings.advanced.quietSeconds;
    // The quiet length is fixed when a QuietPeriod is made, so a new length drops every watch and
    // all of them are rebuilt below.
    if (quietSeconds != m_quietSeconds) {
        m_watched.clear();
        m_quietSeconds = quietSeconds;
    }
    // A set changed in any way is watched afresh, its source, subfolders or patterns may differ.
    std::erase_if(m_watched, [&wanted](const std::unique_ptr<Watched> &watched) {
        return !wanted.contains(watched->set);
    });
    QList<SyncSet> waiting;
    // Waiting sets are copied before clear(), so only those still wanted are queued again.
    for (const SyncSet &set : std::as_const(m_pending->waiting()))
        if (wanted.contains(set))
            waiting.append(set);
    m_pending->clear();
    for (const SyncSet &set : std::as_const(wanted))
        if (!find(set))
            watch(set, quietSeconds);
    // Re-added only after the new watches exist, so a refusal can still find each set's quiet
    // period.
    if (!waiting.isEmpty())
        m_pending->add(waiting);
}

void ChangeStarts::watch(const SyncSet &set, int quietSeconds)
{
    auto watched = std::make_unique<Watched>();
    watched->set = set;
    watched->tree = std::make_unique<SourceTreeWatch>();
    watched->quiet = std::make_unique<QuietPeriod>(quietSeconds);
    QuietPeriod *quiet = watched->quiet.get();
    connect(watched->tree.get(), &SourceTreeWatch::changed, quiet, &QuietPeriod::noteChange);
    // The set is captured by value, so the lambda keeps its own copy.
    connect(quiet, &QuietPeriod::due, this, [this, set] { m_pending->add({set}); });
    connect(watched->tree.get(), &SourceTreeWatch::watchesRanOut, this,
            [this, set](int watchedFolders, const QString &firstLeftOut) {
                const QString text = partialWatchText(set, watchedFolders, firstLeftOut);
                logEvent(EventCode::None, text);
                m_notify(partialWatchSummary(), text);
            });
    // A watch that fails to start is still stored. applySettings then finds it and does not retry
    // it until the set or the quiet length changes.
    if (!watched->tree->start(set))
        logEvent(EventCode::None, QStringLiteral("The source of a set copied soon after its files change "
                                                 "cannot be watched; the schedule copies it: ") +
                                      set.source + QStringLiteral(" - ") + watched->tree->error());
    m_watched.push_back(std::move(watched));
}

const ChangeStarts::Watched *ChangeStarts::find(const SyncSet &set) const
{
    for (const auto &watched : m_watched)
        if (watched->set == set)
            return watched.get();
    return nullptr;
}

QList<SyncSet> ChangeStarts::watchedSets() const
{
    QList<SyncSet> sets;
    for (const auto &watched : m_watched)
        sets.append(watched->set);
    return sets;
}

SourceTreeWatch *ChangeStarts::watchOf(const SyncSet &set) const
{
    const Watched *watched = find(set);
    return watched ? watched->tree.get() : nullptr;
}

QuietPeriod *ChangeStarts::quietPeriodOf(const SyncSet &set) const
{
    const Watched *watched = find(set);
    return watched ? watched->quiet.get() : nullptr;
}

QString ChangeStarts::partialWatchSummary()
{
    return QStringLiteral("Folvex: a source is watched only in part");
}

QString ChangeStarts::partialWatchText(const SyncSet &set, int watched, const QString &firstLeftOut)
{
    // The placeholders are filled in order: %1 is the source, %2 the count of watched folders, %3
    // the first folder left out.
    return QStringLiteral("The system allows no more folder watches: of the source %1 only %2 folder(s) "
                          "are watched for changes, from %3 on the schedule copies the changes "
                          "(fs.inotify.max_user_watches).")
        .arg(set.source)
        .arg(watched)
        .arg(firstLeftOut);
}
