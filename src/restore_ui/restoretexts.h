#pragma once

#include "keptcopies.h"
#include "restoreplan.h"
#include "restorer.h"

#include <QDateTime>
#include <QString>

// The texts of the Restore window: how a copy is named, the question before a restore to the
// original place, and the report of a restore that ended.

// "Plain copy" for the copy under the file's own name, "Revision 3" for the third.
QString copyCaption(const KeptCopy &copy);
// The copy's modification time in local time, to the second.
QDateTime copyModified(const KeptCopy &copy);
// "Absent": the file had not been copied yet at the moment asked.
QString absentCaption();

// The question before files are written back to their original place; empty when the plan
// writes nothing.
QString originalPlaceQuestion(const RestorePlan &plan, bool keepsRevisions);
// What the plan writes nothing for: every chosen file is there already or did not exist yet.
QString nothingToRestoreMessage(const RestorePlan &plan);

// The lines behind the question's "Show Details...": each file kept first, refused, there
// already or absent.
QString restorePlanDetails(const RestorePlan &plan);

// The box at the end of a restore, naming the first files not restored with their reasons,
// and the lines behind its "Show Details...".
QString restoreReportText(int setNumber, const RestoreOutcome &outcome);
QString restoreReportDetails(const RestorePlan &plan, const RestoreOutcome &outcome);

// A run or another restore holds the run lock.
QString runUnderWayMessage();
