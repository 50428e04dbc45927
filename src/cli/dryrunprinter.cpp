/*
 * Prints a dry run's preview on the console as the synchronizer walks the sets. beginSet prints
 * each set's heading and keeps its source and destination folders. showPlan and showRemovals then
 * print their paths relative to those folders, so beginSet has to come before a set's plan is
 * shown. summary builds the closing line from the whole outcome.
 */
#include "dryrunprinter.h"

#include "console.h"
#include "nativepaths.h"
#include "syncplan.h"
#include "syncsources.h"

#include <QSet>

DryRunPrinter::DryRunPrinter(Console &console) : m_console(console)
{}

void DryRunPrinter::beginSet(int number, const SyncSet &set)
{
    m_console.message(QStringLiteral("Set %1: %2 -> %3").arg(number).arg(set.source, set.destination));
    // Paths are shortened only when the set includes subfolders and its source names a folder.
    // Otherwise both prefixes are empty, and each path is shown whole.
    const bool tree = set.includeSubfolders && namesFolder(set.source);
    m_sourceFolder = tree ? set.source : QString();
    m_destinationFolder = tree ? folderSetDestination(set.destination) : QString();
}

QString DryRunPrinter::sourceShown(const QString &path) const
{
    // Only a leading copy of the set's folder is cut: with m_sourceFolder "/d", the path
    // "/d/a.txt" reaches displayedPath as "/a.txt".
    return displayedPath(path.startsWith(m_sourceFolder) ? path.mid(m_sourceFolder.size()) : path);
}

QString DryRunPrinter::destinationShown(const QString &path) const
{
    return displayedPath(path.startsWith(m_destinationFolder) ? path.mid(m_destinationFolder.size()) : path);
}

void DryRunPrinter::showPlan(const SetPlan &plan, const QList<CopyResult> &failures)
{
    // The sources of failing copies are collected so that a job that would fail is printed once,
    // as "would fail", and not again as "copy".
    QSet<QString> failing;
    for (const CopyResult &failure : failures) {
        failing.insert(failure.source);
        m_console.message(QStringLiteral("  would fail: ") + sourceShown(failure.source) +
                          QStringLiteral(" -> ") + destinationShown(failure.destination) +
                          QStringLiteral(" - ") + displayedPath(failure.reason));
    }
    for (const CopyJob &job : plan.jobs) {
        if (!failing.contains(job.source))
            m_console.message(QStringLiteral("  copy: ") + sourceShown(job.source) + QStringLiteral(" -> ") +
                              destinationShown(job.destination));
    }
    for (const CopyJob &job : plan.unchanged)
        m_console.message(QStringLiteral("  unchanged: ") + sourceShown(job.source) + QStringLiteral(" = ") +
                          destinationShown(job.destination));
    // A plan with neither jobs nor unchanged files still gets a line under its set's heading.
    if (plan.jobs.isEmpty() && plan.unchanged.isEmpty())
        m_console.message(QStringLiteral("  no file to copy"));
}

void DryRunPrinter::showRemovals(const QStringList &paths)
{
    for (const QString &path : paths)
        m_console.message(QStringLiteral("  would remove: ") + displayedPath(path));
}

QString DryRunPrinter::summary(const SyncOutcome &outcome)
{
    // The unchanged count appears only for a changed-only run, and the removal count only when
    // revision rules apply. For example, 5 copied and 2 unchanged in a changed-only run with no
    // failures gives "Dry run: 5 file(s) would be copied, 2 file(s) unchanged; nothing was
    // written."
    QString text = QStringLiteral("Dry run: %1 file(s) would be copied").arg(outcome.files.copied);
    if (outcome.changedOnly)
        text += QStringLiteral(", %1 file(s) unchanged").arg(outcome.files.unchanged);
    if (outcome.revisionRules)
        text += QStringLiteral(", %1 old revision(s) would be removed").arg(outcome.removedRevisions.size());
    if (!outcome.failures.isEmpty())
        text += QStringLiteral(", %1 file(s) would fail").arg(outcome.failures.size());
    return text + QStringLiteral("; nothing was written.");
}
