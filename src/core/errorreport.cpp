#include "errorreport.h"

#include "eventlog.h"
#include "messageboxservice.h"

void reportUnexpectedError(const RunError &error, bool noLog)
{
    const QString number = QString::number(error.number);
    showMessage(QStringLiteral("An unexpected error has occured. ") + number + QStringLiteral(" - ") +
                    error.description,
                MessageIcon::Warning, MessageButtons::Ok);
    if (!noLog)
        logEvent(EventCode::UnexpectedError,
                 number + QStringLiteral(" - ") + error.description + QStringLiteral(" - ") + error.source);
}
