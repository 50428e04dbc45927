/*
 * Keeps the run history in a RunState: per-set records known by source and destination, and the
 * newest runs up to KeptRuns. The state is stored as versioned JSON under the user's state folder.
 * addRun folds one finished run into the state. runStateToJson and runStateFromJson convert it
 * through helper pairs that write and read each record, keeping times as UTC ISO text.
 * loadRunState and saveRunState move it to and from disk, and staleSets compares the records with
 * the configured sets to report those without a complete copy for too long.
 */
#include "runstate.h"

#include "safesave.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <pwd.h>
#include <unistd.h>

namespace {

// Written into every file and required on reading; a file with any other version is treated as
// damaged.
constexpr int FormatVersion = 1;
constexpr qint64 SecondsPerDay = 24 * 60 * 60;

// Indexed by the RunTrigger value, so the order must match the enum's; these words are what the
// file stores.
const char *const TriggerNames[] = {"button",          "tray",          "schedule", "folvex-sync",
                                    "drive connected", "source changed"};

QString timeText(const QDateTime &moment)
{
    // An invalid moment is stored as an empty string, which timeFrom reads back as an invalid
    // QDateTime.
    return moment.isValid() ? moment.toUTC().toString(Qt::ISODate) : QString();
}

QDateTime timeFrom(const QJsonValue &value)
{
    // Stored text is read as UTC and turned to local time; an empty or malformed value stays
    // invalid.
    const QDateTime moment = QDateTime::fromString(value.toString(), Qt::ISODate);
    return moment.isValid() ? moment.toLocalTime() : QDateTime();
}

QJsonObject identityObject(const FileSystemIdentity &identity)
{
    return {{QStringLiteral("uuid"), identity.uuid},
            {QStringLiteral("fsid"), identity.fsid},
            {QStringLiteral("device"), identity.device},
            {QStringLiteral("type"), identity.type},
            {QStringLiteral("mountPoint"), identity.mountPoint},
            {QStringLiteral("source"), identity.source}};
}

FileSystemIdentity identityFrom(const QJsonObject &o)
{
    return {o.value(QStringLiteral("uuid")).toString(),       o.value(QStringLiteral("fsid")).toString(),
            o.value(QStringLiteral("device")).toString(),     o.value(QStringLiteral("type")).toString(),
            o.value(QStringLiteral("mountPoint")).toString(), o.value(QStringLiteral("source")).toString()};
}

QJsonObject setObject(const SetHistory &set)
{
    return {{QStringLiteral("source"), set.source},
            {QStringLiteral("destination"), set.destination},
            {QStringLiteral("firstSeen"), timeText(set.firstSeen)},
            {QStringLiteral("lastComplete"), timeText(set.lastComplete)},
            {QStringLiteral("lastFailure"), timeText(set.lastFailure)},
            {QStringLiteral("failureReason"), set.failureReason},
            {QStringLiteral("fileSystem"), identityObject(set.fileSystem)}};
}

SetHistory setFrom(const QJsonObject &o)
{
    SetHistory set;
    set.source = o.value(QStringLiteral("source")).toString();
    set.destination = o.value(QStringLiteral("destination")).toString();
    set.firstSeen = timeFrom(o.value(QStringLiteral("firstSeen")));
    set.lastComplete = timeFrom(o.value(QStringLiteral("lastComplete")));
    set.lastFailure = timeFrom(o.value(QStringLiteral("lastFailure")));
    set.failureReason = o.value(QStringLiteral("failureReason")).toString();
    set.fileSystem = identityFrom(o.value(QStringLiteral("fileSystem")).toObject());
    return set;
}

QJsonObject runObject(const RunHistoryEntry &run)
{
    return {{QStringLiteral("start"), timeText(run.start)},
            {QStringLiteral("end"), timeText(run.end)},
            {QStringLiteral("trigger"), triggerText(run.trigger)},
            {QStringLiteral("outcome"), run.outcome},
            {QStringLiteral("copied"), run.copied},
            {QStringLiteral("unchanged"), run.unchanged},
            {QStringLiteral("failed"), run.failed},
            {QStringLiteral("failedFiles"), QJsonArray::fromStringList(run.failedFiles)},
            {QStringLiteral("removed"), run.removed},
            {QStringLiteral("failedRemovals"), QJsonArray::fromStringList(run.failedRemovals)},
            {QStringLiteral("madeUp"), run.madeUp},
            {QStringLiteral("restore"), run.restore}};
}

RunHistoryEntry runFrom(const QJsonObject &o)
{
    RunHistoryEntry run;
    run.start = timeFrom(o.value(QStringLiteral("start")));
    run.end = timeFrom(o.value(QStringLiteral("end")));
    const QString trigger = o.value(QStringLiteral("trigger")).toString();
    // A trigger word not in the table leaves the default Button.
    for (int i = 0; i < int(std::size(TriggerNames)); ++i)
        if (trigger == QLatin1String(TriggerNames[i]))
            run.trigger = RunTrigger(i);
    run.outcome = o.value(QStringLiteral("outcome")).toInt();
    run.copied = o.value(QStringLiteral("copied")).toInt();
    run.unchanged = o.value(QStringLiteral("unchanged")).toInt();
    run.failed = o.value(QStringLiteral("failed")).toInt();
    for (const QJsonValue &line : o.value(QStringLiteral("failedFiles")).toArray())
        run.failedFiles.append(line.toString());
    run.removed = o.value(QStringLiteral("removed")).toInt();
    for (const QJsonValue &line : o.value(QStringLiteral("failedRemovals")).toArray())
        run.failedRemovals.append(line.toString());
    run.madeUp = o.value(QStringLiteral("madeUp")).toBool();
    run.restore = o.value(QStringLiteral("restore")).toBool();
    return run;
}

QString homeFolder()
{
    // HOME is taken only when it is absolute; otherwise the password database entry for the
    // effective user is used, and failing that Qt's own home path.
    if (const QByteArray home = qgetenv("HOME"); home.startsWith('/'))
        return QFile::decodeName(home);
    if (const passwd *entry = ::getpwuid(::geteuid()); entry && entry->pw_dir)
        return QFile::decodeName(entry->pw_dir);
    return QDir::homePath();
}

} // namespace

QString triggerText(RunTrigger trigger)
{
    return QLatin1String(TriggerNames[int(trigger)]);
}

QString startedByText(const RunHistoryEntry &run)
{
    // e.g. a made-up scheduled run reads "schedule (made up a missed run)"; a restore adds "
    // (restore)" after any such note.
    return triggerText(run.trigger) + (run.madeUp ? QStringLiteral(" (made up a missed run)") : QString()) +
           (run.restore ? QStringLiteral(" (restore)") : QString());
}

const SetHistory *RunState::findSet(const QString &source, const QString &destination) const
{
    // Linear search on source and destination; the returned pointer points into sets and stays
    // good only until sets next changes.
    for (const SetHistory &set : sets)
        if (set.source == source && set.destination == destination)
            return &set;
    return nullptr;
}

SetHistory &RunState::setFor(const QString &source, const QString &destination, const QDateTime &now)
{
    for (SetHistory &set : sets)
        if (set.source == source && set.destination == destination)
            return set;
    // With no match, a new record dated firstSeen = now is appended; the reference returned points
    // into sets, so it lasts only until the next append.
    SetHistory set;
    set.source = source;
    set.destination = destination;
    set.firstSeen = now;
    sets.append(set);
    return sets.last();
}

void RunState::addRun(const RunHistoryEntry &run, const QList<SetRunFacts> &facts,
                      const QList<SyncSet> &runSets)
{
    // Newest first, so the oldest run falls off the end; with 100 kept, the 101st is dropped.
    runs.prepend(run);
    while (runs.size() > KeptRuns)
        runs.removeLast();
    // Registers every set of the run before its facts are applied, so a set never reached still
    // gets firstSeen = run.start and can later be found stale.
    for (const SyncSet &set : runSets)
        setFor(set.source, set.destination, run.start);
    for (const SetRunFacts &fact : facts) {
        SetHistory &set = setFor(fact.source, fact.destination, run.start);
        // A complete set takes the run's end, and its file-system identity is replaced only by a
        // known one, so an identity that could not be learnt never erases the stored one. An
        // incomplete set with no reason, such as a cancelled one, keeps its old times.
        if (fact.complete) {
            set.lastComplete = run.end;
            if (fact.fileSystem.isKnown())
                set.fileSystem = fact.fileSystem;
        } else if (!fact.failureReason.isEmpty()) {
            set.lastFailure = run.end;
            set.failureReason = fact.failureReason;
        }
    }
}

QString stateFolder()
{
    // An unset or relative XDG_STATE_HOME falls back to .local/state under the home folder; e.g. a
    // value of "state" is ignored in favour of <home>/.local/state.
    QString base = QFile::decodeName(qgetenv("XDG_STATE_HOME"));
    // XDG base directories ignore a relative path.
    if (!base.startsWith(QLatin1Char('/')))
        base = homeFolder() + QStringLiteral("/.local/state");
    // A fixed subfolder for the program is added under the base, and the store file lies inside
    // it.
    return base + QStringLiteral("/Harbelin/Folvex");
}

QString runStateFilePath()
{
    return stateFolder() + QStringLiteral("/runstate.json");
}

QByteArray runStateToJson(const RunState &state)
{
    QJsonArray sets;
    for (const SetHistory &set : state.sets)
        sets.append(setObject(set));
    QJsonArray runs;
    for (const RunHistoryEntry &run : state.runs)
        runs.append(runObject(run));
    const QJsonObject root{{QStringLiteral("version"), FormatVersion},
                           {QStringLiteral("created"), timeText(state.created)},
                           {QStringLiteral("nextDue"), timeText(state.nextDue)},
                           {QStringLiteral("staleNoticeDay"), state.staleNoticeDay.toString(Qt::ISODate)},
                           {QStringLiteral("sets"), sets},
                           {QStringLiteral("runs"), runs}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool runStateFromJson(const QByteArray &json, RunState &state)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Malformed JSON, or a top level that is not an object, is refused.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("version")).toInt() != FormatVersion ||
        !root.value(QStringLiteral("sets")).isArray() || !root.value(QStringLiteral("runs")).isArray())
        return false;
    // The caller's state is replaced only after the checks pass, so on false it is left as it was.
    state = RunState();
    state.created = timeFrom(root.value(QStringLiteral("created")));
    state.nextDue = timeFrom(root.value(QStringLiteral("nextDue")));
    state.staleNoticeDay =
        QDate::fromString(root.value(QStringLiteral("staleNoticeDay")).toString(), Qt::ISODate);
    for (const QJsonValue &set : root.value(QStringLiteral("sets")).toArray())
        state.sets.append(setFrom(set.toObject()));
    for (const QJsonValue &run : root.value(QStringLiteral("runs")).toArray())
        state.runs.append(runFrom(run.toObject()));
    // A file listing more than KeptRuns runs is cut back to the first KeptRuns, which are the
    // newest.
    while (state.runs.size() > KeptRuns)
        state.runs.removeLast();
    return true;
}

RunState loadRunState(const QDateTime &now, QString *problem, bool setAside)
{
    RunState fresh;
    fresh.created = now;
    const QString path = runStateFilePath();
    // A missing file is not an error: the fresh state is returned and problem is left untouched.
    if (!QFileInfo::exists(path))
        return fresh;
    QByteArray json;
    RunState state;
    const RunError error = readWholeFile(path, json);
    if (!error.isError() && runStateFromJson(json, state)) {
        // A store with no valid created time is dated now.
        if (!state.created.isValid())
            state.created = now;
        return state;
    }
    // Kept for a person to look at; the history begins again.
    if (setAside) {
        // QFile::rename does not replace an existing file, so any earlier .bak is removed first;
        // only the latest unreadable store is kept.
        const QString aside = path + QStringLiteral(".bak");
        QFile::remove(aside);
        QFile::rename(path, aside);
    }
    // A read error gives its own description; a file that was read but did not parse is called
    // damaged.
    if (problem)
        *problem = error.isError() ? error.description : QStringLiteral("the file is damaged");
    return fresh;
}

RunError saveRunState(const RunState &state)
{
    return saveFileSafely(runStateFilePath(), runStateToJson(state));
}

QList<StaleSet> staleSets(const RunState &state, const QList<SyncSet> &sets, int days, const QDateTime &now)
{
    QList<StaleSet> stale;
    // A days value of 0 or less turns the check off.
    if (days <= 0)
        return stale;
    for (const SyncSet &set : sets) {
        const SetHistory *history = state.findSet(set.source, set.destination);
        // A set that no run has registered has no record and is never stale.
        if (!history)
            continue;
        // Measured from the last complete copy, or, for a set never complete, from the first run
        // that included it.
        const QDateTime since = history->lastComplete.isValid() ? history->lastComplete : history->firstSeen;
        if (!since.isValid())
            continue;
        const qint64 seconds = since.secsTo(now);
        // The age must be strictly more than the allowed days. With days 7, a set last complete
        // 8.5 days ago gives 734400 > 604800 seconds and is reported with 8 whole days; one
        // exactly 7 days old is not reported.
        if (seconds > days * SecondsPerDay)
            stale.append({set.source, set.destination, since, seconds / SecondsPerDay});
    }
    return stale;
}
