#include "dryrunprinter.h"

#include "console.h"
#include "nativepaths.h"

#include <QSet>

DryRunPrinter::DryRunPrinter(Console &console) : m_console(console)
{}

void DryRunPrinter::beginSet(int number, const SyncSet &set)
{
    m_console.message(QStringLiteral("Set %1: %2 -> %3").arg(number).arg(set.source, set.destination));
}

void DryRunPrinter::showPlan(const SetPlan &plan, const QList<FailedCopy> &failures)
{
    QSet<QString> failing;
    for (const FailedCopy &failure : failures) {
        failing.insert(failure.source);
        m_console.message(QStringLiteral("  would fail: ") + displayedPath(failure.source) +
                          QStringLiteral(" -> ") + displayedPath(failure.destination) +
                          QStringLiteral(" - ") + displayedPath(failure.reason));
    }
    for (const CopyJob &job : plan.jobs) {
        if (!failing.contains(job.source))
            m_console.message(QStringLiteral("  copy: ") + displayedPath(job.source) +
                              QStringLiteral(" -> ") + displayedPath(job.destination));
    }
    for (const CopyJob &job : plan.unchanged)
        m_console.message(QStringLiteral("  unchanged: ") + displayedPath(job.source) +
                          QStringLiteral(" = ") + displayedPath(job.destination));
    if (plan.jobs.isEmpty() && plan.unchanged.isEmpty())
        m_console.message(QStringLiteral("  no file to copy"));
}

QString DryRunPrinter::summary(const SyncOutcome &outcome)
{
    QString text = QStringLiteral("Dry run: %1 file(s) would be copied").arg(outcome.files.copied);
    if (outcome.changedOnly)
        text += QStringLiteral(", %1 file(s) unchanged").arg(outcome.files.unchanged);
    if (!outcome.failures.isEmpty())
        text += QStringLiteral(", %1 file(s) would fail").arg(outcome.failures.size());
    return text + QStringLiteral("; nothing was written.");
}
