/*
 * Shows each run outcome in a single information box under the fixed key(), which never waits for
 * the user; its text gains a count once outcomes repeat while it stays open.
 */
#include "outcomebox.h"

#include "messageboxservice.h"

void OutcomeBox::show(const QString &message, const QString &details, const BoxAction &action)
{
    MessageBoxService &boxes = messageBoxes();
    // A box still open means this outcome replaces an earlier one: the first outcome gives 1, and
    // a third while the box stays open gives 3.
    m_runs = boxes.isOpen(key()) ? m_runs + 1 : 1;
    boxes.showWithoutWaiting(key(), text(message, m_runs), details, MessageIcon::Information, action);
}

QString OutcomeBox::text(const QString &message, int runs)
{
    if (runs < 2)
        return message;
    return message + QStringLiteral("\r\n\r\n%1 runs have not completed successfully since this message was "
                                    "first shown; it tells of the latest.")
                         .arg(runs);
}

QString OutcomeBox::key()
{
    return QStringLiteral("run outcome");
}
