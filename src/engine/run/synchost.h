#pragma once

#include "runerror.h"

#include <QString>

// The percent line for done of total steps, e.g. "33% Completed." (rounded down).
QString percentCompletedText(qint64 done, qint64 total);

// The answer to one of the run's questions. Unanswered: nobody answered in the time the host
// allows; the run leaves out the set the question is about and goes on with the others.
enum class WarningAnswer { Yes, No, Unanswered };

// What a synchronization run needs from its surroundings. The run calls it from the thread
// it runs on; a GUI host forwards to the widgets on the GUI thread.
class SyncHost
{
public:
    virtual ~SyncHost() = default;

    // A Yes/No question with the warning icon; true only for Yes.
    virtual bool askWarning(const QString &text) = 0;
    // The question as the run asks it: a host that gives up waiting overrides this.
    virtual WarningAnswer answerWarning(const QString &text)
    {
        return askWarning(text) ? WarningAnswer::Yes : WarningAnswer::No;
    }
    // The progress bar: range 0..maximum (the number of sets), and its value.
    virtual void setProgressRange(int maximum) = 0;
    virtual void setProgressValue(int value) = 0;
    // The percent line, e.g. "33% Completed.".
    virtual void setPercentText(const QString &text) = 0;
    // The file being copied now.
    virtual void setCurrentFile(const QString &source, const QString &destination) = 0;
    // Bytes copied of the current file; called often during a large copy. Optional.
    virtual void setCopyProgress(qint64 done, qint64 total)
    {
        Q_UNUSED(done);
        Q_UNUSED(total);
    }
    // Files done of the files to copy in the set being copied, for a set that includes
    // subfolders (its step of the bar can take long). Optional.
    virtual void setFilesProgress(int done, int total)
    {
        Q_UNUSED(done);
        Q_UNUSED(total);
    }
    // Read before each set: the user confirmed a cancel.
    virtual bool cancelRequested() = 0;
    // Every question is answered Yes without anybody asked (folvex-sync --yes).
    virtual bool answersYesByItself() const { return false; }
    // An error no code expected: show and log it (reportUnexpectedError).
    virtual void reportError(const RunError &error) = 0;
};
