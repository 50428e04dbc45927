#pragma once

#include "progressline.h"
#include "synchost.h"

class Console;
class QuestionAnswerer;
struct StopRequests;

// The run's surroundings on a terminal: questions through the answerer, progress on the
// console's progress line, cancel from Ctrl+C.
class ConsoleHost : public SyncHost
{
public:
    // logErrors false: unexpected errors are shown only, never logged (a dry run).
    ConsoleHost(Console &console, QuestionAnswerer &answerer, const StopRequests &stops,
                bool logErrors = true);

    bool askWarning(const QString &text) override;
    void setProgressRange(int maximum) override;
    void setProgressValue(int value) override;
    void setFilesProgress(int done, int total) override;
    void setPercentText(const QString &text) override;
    void setCurrentFile(const QString &source, const QString &destination) override;
    void setCopyProgress(qint64 done, qint64 total) override;
    bool cancelRequested() override;
    bool answersYesByItself() const override;
    void reportError(const RunError &error) override;

private:
    QuestionAnswerer &m_answerer;
    const StopRequests &m_stops;
    ProgressTracker m_progress;
    bool m_logErrors;
};
