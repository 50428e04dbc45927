#pragma once

#include "runresults.h"

#include <QList>
#include <QString>
#include <QStringList>

// A few words for the result of a run, as the history shows it: "Completed successfully".
QString outcomeSummary(const RunEnd &end);

// How the synchronize command reports an outcome: the message box text (empty for none),
// the event code (16 or 64) and the event text.
struct OutcomeReport {
    QString message;
    int eventCode = 0;
    QString eventText;
};
OutcomeReport outcomeReport(const RunEnd &end);

// The extra text of the code-64 line logged for each failed copy.
QString failedCopyLogText(const CopyResult &failure);

// The extra text of the code-64 line logged for a skipped set.
QString skippedSetLogText(const SkippedSet &skipped);

// The line logged at the end of a run that copied only new and changed files; empty for a
// run that copied everything.
QString fileCountsLogText(const SyncOutcome &outcome);

// The line logged at the end of a run in which some set has rules for old revisions;
// empty otherwise.
QString removedRevisionsLogText(const SyncOutcome &outcome);

// The removed old revisions, one a line, cut at maxLines like the failed copies.
QString removedRevisionsDetails(const QStringList &removed, int maxLines = 300);

// "500 files could not be copied" ("1 file ..."); empty when none failed. Logged beside the
// outcome line and heading the details, so that the size of the failure is seen at once.
QString failedCopiesCountText(qsizetype count);

// The failed copies for the details of the errors box: their count, an empty line, then one a
// line with destination and reason, at most maxLines of them, then how many more there are.
QString failedCopiesDetails(const QList<CopyResult> &failures, int maxLines = 300);
// The same lines without their count, as a list.
QStringList failedCopyLines(const QList<CopyResult> &failures, int maxLines = 300);
// The details of a run's failure box: the skipped sets, then the failed copies as above,
// then the old revisions removed.
QString outcomeDetails(const SyncOutcome &outcome, int maxLines = 300);

// Whether a run ended without doing its work for a reason other than a cancel: the outcomes
// that desktop notifications tell of.
bool isFailedOutcome(const RunEnd &end);
// A desktop notification's title and text for such an outcome.
QString failedOutcomeSummary();
QString failedOutcomeNotificationText(const SyncOutcome &outcome);

// "Not entered: /data/photos/link/ - a symbolic link to a folder is not entered".
QString folderLeftOutText(const FolderLeftOut &folder);
// "Not copied: /data/fifo - a named pipe".
QString fileLeftOutText(const FolderLeftOut &file);

// One line each, as the details, the log and folvex-sync show them: the sets skipped, the
// folders not entered and the entries not copied, then the old revisions that could not be
// removed.
QStringList leftOutLines(const SyncOutcome &outcome);
QStringList failedRemovalLines(const SyncOutcome &outcome, int maxLines = 300);

// The lines a run's end writes to the event log: each skipped set and failed copy, the file
// counts, the count of old revisions removed, then the outcome's own line.
void logOutcome(const SyncOutcome &outcome);
