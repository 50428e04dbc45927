#include "tickprobe.h"

#include "globals.h"

#include <QEvent>
#include <QSaveFile>
#include <QWidget>

#include <algorithm>
#include <chrono>

namespace {

constexpr int TickMs = 10;

qint64 epochNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

QByteArray line(const char *name, qint64 value)
{
    return QByteArray(name) + ' ' + QByteArray::number(value) + '\n';
}

} // namespace

std::unique_ptr<TickProbe> TickProbe::startIfRequested(QWidget *window)
{
    const QString file = qEnvironmentVariable("FOLVEX_TICK_PROBE");
    if (file.isEmpty() || !window)
        return nullptr;
    return std::unique_ptr<TickProbe>(new TickProbe(window, file));
}

TickProbe::TickProbe(QWidget *window, const QString &file) : m_file(file)
{
    // The window is already shown but paints only once the event loop runs, so its first
    // paint is still ahead.
    window->installEventFilter(this);
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(TickMs);
    connect(&m_timer, &QTimer::timeout, this, &TickProbe::tick);
    m_timer.start();
    m_sinceTick.start();
    m_sinceStart.start();
}

TickProbe::~TickProbe()
{
    QSaveFile out(m_file);
    if (!out.open(QIODevice::WriteOnly))
        return;
    out.write(line("longest_gap_ms", m_longestGapNs / 1000000) +
              line("longest_gap_during_run_ms", m_longestGapDuringRunNs / 1000000) +
              line("longest_gap_during_run_ended_ms_into_run", m_longestGapDuringRunAtNs / 1000000) +
              line("ticks", m_ticks) + line("ticks_during_run", m_ticksDuringRun) +
              line("first_painted_epoch_ns", m_firstPaintedEpochNs));
    out.commit();
}

bool TickProbe::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && m_firstPaintedEpochNs == 0) {
        watched->removeEventFilter(this);
        // Noted when the event loop comes back, so the time includes the painting itself.
        QTimer::singleShot(0, this, &TickProbe::notePainted);
    }
    return QObject::eventFilter(watched, event);
}

void TickProbe::notePainted()
{
    m_firstPaintedEpochNs = epochNs();
}

void TickProbe::tick()
{
    const qint64 gap = m_sinceTick.nsecsElapsed();
    m_sinceTick.restart();
    ++m_ticks;
    m_longestGapNs = std::max(m_longestGapNs, gap);
    // A gap that began or ended while a run was in progress belongs to the run.
    const bool syncing = gSyncing.load();
    if (syncing || m_wasSyncing) {
        const qint64 now = m_sinceStart.nsecsElapsed();
        if (m_runSeenNs < 0)
            m_runSeenNs = now;
        ++m_ticksDuringRun;
        if (gap > m_longestGapDuringRunNs) {
            m_longestGapDuringRunNs = gap;
            m_longestGapDuringRunAtNs = now - m_runSeenNs;
        }
    }
    m_wasSyncing = syncing;
}
