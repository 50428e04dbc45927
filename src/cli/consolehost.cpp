/*
 * Adapts the run's SyncHost calls to the terminal. Questions go to the answerer, progress calls
 * feed a ProgressTracker over the console, and cancel is a poll of the shared stop flag.
 */
#include "consolehost.h"

#include "errorreport.h"
#include "questionanswerer.h"
#include "stopsignals.h"

ConsoleHost::ConsoleHost(Console &console, QuestionAnswerer &answerer, const StopRequests &stops,
                         bool logErrors)
    : m_answerer(answerer), m_stops(stops), m_progress(console), m_logErrors(logErrors)
{}

bool ConsoleHost::askWarning(const QString &text)
{
    return m_answerer.ask(text);
}

bool ConsoleHost::answersYesByItself() const
{
    return m_answerer.answersYesByItself();
}

void ConsoleHost::setProgressRange(int maximum)
{
    m_progress.setSetCount(maximum);
}

void ConsoleHost::setProgressValue(int value)
{
    m_progress.setSetsDone(value);
}

void ConsoleHost::setFilesProgress(int done, int total)
{
    m_progress.setFilesDone(done, total);
}

void ConsoleHost::setPercentText(const QString &)
{
    // The progress line shows the sets done as a count, which says more on a terminal.
}

// The destination is not shown; the progress line names only the source.
void ConsoleHost::setCurrentFile(const QString &source, const QString &)
{
    m_progress.startFile(source);
}

void ConsoleHost::setCopyProgress(qint64 done, qint64 total)
{
    m_progress.fileProgress(done, total);
}

bool ConsoleHost::cancelRequested()
{
    return m_stops.cancel.load();
}

void ConsoleHost::reportError(const RunError &error)
{
    // The second argument is the inverse of m_logErrors, so a host built for a dry run passes
    // true.
    reportUnexpectedError(error, !m_logErrors);
}
