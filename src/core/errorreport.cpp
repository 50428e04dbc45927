/*
 * Turns an unexpected error into the warning box text and an event-log line. Only the log line
 * carries the error's source.
 */
#include "errorreport.h"

#include "eventlog.h"
#include "messageboxservice.h"

namespace {

QString unexpectedErrorText(const RunError &error)
{
    return QStringLiteral("An unexpected error has occured. ") + QString::number(error.number) +
           QStringLiteral(" - ") + error.description;
}

void logUnexpectedError(const RunError &error)
{
    logEvent(EventCode::UnexpectedError, QString::number(error.number) + QStringLiteral(" - ") +
                                             error.description + QStringLiteral(" - ") + error.source);
}

} // namespace

void reportUnexpectedError(const RunError &error, bool noLog)
{
    showMessage(unexpectedErrorText(error), MessageIcon::Warning, MessageButtons::Ok);
    // logEvent reports its own write failures here with noLog set, so a failing log never loops
    // back into logging.
    if (!noLog)
        logUnexpectedError(error);
}

void reportUnexpectedErrorWithoutWaiting(const RunError &error)
{
    logUnexpectedError(error);
    // The fixed key "unexpected error" makes each such box replace one that is still open.
    messageBoxes().showWithoutWaiting(QStringLiteral("unexpected error"), unexpectedErrorText(error),
                                      QString(), MessageIcon::Warning);
}
