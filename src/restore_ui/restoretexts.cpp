/*
 * Builds the texts a restore shows from a RestorePlan or a RestoreOutcome. These cover captions
 * for copies, the question and detail lines before a restore, and the report and detail lines
 * after it. Paths are shown through displayedPath, and counts choose singular or plural wording.
 * None of the functions keeps state.
 */
#include "restoretexts.h"

#include "nativepaths.h"

#include <QStringList>

namespace {
// Files not restored that the report names itself; the others are in its details.
constexpr qsizetype FailuresInTheReport = 3;
} // namespace

QString copyCaption(const KeptCopy &copy)
{
    // Numbers 0 and 1 both give "Plain copy"; 2 gives "Revision 2".
    return copy.number <= 1 ? QStringLiteral("Plain copy") : QStringLiteral("Revision %1").arg(copy.number);
}

QDateTime copyModified(const KeptCopy &copy)
{
    // Stored seconds since the epoch become a QDateTime in local time.
    return QDateTime::fromSecsSinceEpoch(copy.modified.seconds);
}

QString absentCaption()
{
    return QStringLiteral("Absent");
}

QString originalPlaceQuestion(const RestorePlan &plan, bool keepsRevisions)
{
    // Files to write are the plan's items less the refused ones. For example, 5 items with 1
    // refused ask "Restore 4 files". With 0, the empty string tells the caller there is nothing to
    // ask.
    const qsizetype written = plan.items.size() - plan.refusedCount();
    if (written == 0)
        return QString();
    QString text = QStringLiteral("Restore %1 %2 to the original place, %3?")
                       .arg(written)
                       .arg(written == 1 ? QStringLiteral("file") : QStringLiteral("files"),
                            displayedPath(plan.targetFolder));
    if (const qsizetype kept = plan.keptCount(); kept > 0) {
        // keepsRevisions picks how a changed file is kept before it is overwritten.
        const QString how = keepsRevisions
                                ? QStringLiteral("as a new revision in the destination")
                                : QStringLiteral("under a name with \"(before restore ...)\" beside it");
        text += kept == 1
                    ? QStringLiteral("\n\n1 file there now differs from its copy and will be kept first %1.")
                          .arg(how)
                    : QStringLiteral("\n\n%1 files there now differ from their copies and will be kept "
                                     "first %2.")
                          .arg(kept)
                          .arg(how);
    }
    if (const qsizetype refused = plan.refusedCount(); refused > 0)
        text += QStringLiteral("\n\n%1 cannot be restored (see the details).").arg(refused);
    return text;
}

QString nothingToRestoreMessage(const RestorePlan &plan)
{
    // The verb agrees with the count of files already there, for example "1 is" or "3 are".
    return QStringLiteral("Nothing to restore: of the files chosen, %1 %2 there already and %3 did not exist "
                          "yet at the moment chosen.")
        .arg(plan.alreadyThere.size())
        .arg(plan.alreadyThere.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"))
        .arg(plan.absent.size());
}

QString restorePlanDetails(const RestorePlan &plan)
{
    QStringList lines;
    // A refusal is listed before keeping, so a refused item is never also listed as kept. Items
    // with neither are written normally and not listed.
    for (const RestoreItem &item : plan.items) {
        if (!item.refusal.isEmpty())
            lines << QStringLiteral("Not restored: %1: %2").arg(displayedPath(item.target), item.refusal);
        else if (item.keeping != Keeping::None)
            lines << QStringLiteral("Kept first: ") + displayedPath(item.target);
    }
    for (const QString &there : plan.alreadyThere)
        lines << QStringLiteral("There already: ") + displayedPath(there);
    for (const QString &absent : plan.absent)
        lines << QStringLiteral("Did not exist yet: ") + displayedPath(absent);
    return lines.join(QLatin1Char('\n'));
}

QString restoreReportText(int setNumber, const RestoreOutcome &outcome)
{
    // The summary comes first, prefixed when cancelled. Then come at most three failures; for
    // example, 5 failures give 3 lines and "... and 2 more".
    QString text = restoreSummary(setNumber, outcome);
    if (outcome.cancelled)
        text = QStringLiteral("The restore was cancelled. ") + text;
    // The first reasons in sight: most restores that fail, fail for one or two files.
    const qsizetype shown = qMin<qsizetype>(outcome.failures.size(), FailuresInTheReport);
    for (qsizetype i = 0; i < shown; ++i)
        text += (i == 0 ? QStringLiteral("\n\n") : QStringLiteral("\n")) +
                QStringLiteral("%1: %2").arg(displayedPath(outcome.failures.at(i).path),
                                             outcome.failures.at(i).reason);
    if (outcome.failures.size() > shown)
        text += QStringLiteral("\n... and %1 more (see the details).").arg(outcome.failures.size() - shown);
    return text;
}

// Unlike restorePlanDetails, failures and kept files come from what happened rather than from the
// plan. Files already there and absent files still come from the plan.
QString restoreReportDetails(const RestorePlan &plan, const RestoreOutcome &outcome)
{
    QStringList lines;
    for (const RestoreFailure &failure : outcome.failures)
        lines << QStringLiteral("Not restored: %1: %2").arg(displayedPath(failure.path), failure.reason);
    for (const QString &kept : outcome.kept)
        lines << QStringLiteral("Kept first: ") + displayedPath(kept);
    for (const QString &there : plan.alreadyThere)
        lines << QStringLiteral("There already: ") + displayedPath(there);
    for (const QString &absent : plan.absent)
        lines << QStringLiteral("Did not exist yet: ") + displayedPath(absent);
    return lines.join(QLatin1Char('\n'));
}

QString runUnderWayMessage()
{
    return QStringLiteral(
        "A synchronization or another restore is in progress. Try again when it has finished.");
}
