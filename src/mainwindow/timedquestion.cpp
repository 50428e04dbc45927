#include "timedquestion.h"

#include "clock.h"
#include "messageboxservice.h"

#include <QTimer>

namespace {
// How often the clock is looked at while a question waits: a minute's limit needs no more.
constexpr int WatchIntervalMs = 1000;
} // namespace

WarningAnswer askWithinLimit(const QString &text, int limitMinutes)
{
    if (limitMinutes <= 0)
        return askYesNo(text, MessageIcon::Warning) ? WarningAnswer::Yes : WarningAnswer::No;
    // The clock, not a timer's own count: a computer that slept through the limit finds
    // it passed when it wakes.
    const QDateTime deadline = currentMoment().addSecs(qint64(limitMinutes) * 60);
    bool expired = false;
    QTimer watch;
    watch.setInterval(WatchIntervalMs);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (currentMoment() < deadline)
            return;
        expired = true;
        watch.stop();
        messageBoxes().withdraw(text);
    });
    watch.start();
    const bool yes = askYesNo(text, MessageIcon::Warning);
    if (yes)
        return WarningAnswer::Yes;
    return expired ? WarningAnswer::Unanswered : WarningAnswer::No;
}
