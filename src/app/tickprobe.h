#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QWidget;

// A measuring aid for the benchmarks, inert unless the environment variable
// FOLVEX_TICK_PROBE names a file. Then a 10 ms timer runs on the GUI thread and the probe
// notes the longest wait between two of its ticks (overall, and while a run is in
// progress) and when the main window was first painted; it writes these to the file when
// the program ends. A long wait means the window could not repaint or answer the user.
class TickProbe : public QObject
{
public:
    // The probe for window when the environment asks for one, else nothing.
    static std::unique_ptr<TickProbe> startIfRequested(QWidget *window);
    ~TickProbe() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TickProbe(QWidget *window, const QString &file);
    void tick();
    void notePainted();

    QString m_file;
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_longestGapNs = 0;
    qint64 m_longestGapDuringRunNs = 0;
    qint64 m_longestGapDuringRunAtNs = 0; // since the run was first seen
    qint64 m_runSeenNs = -1;              // when the run was first seen, on m_sinceStart
    QElapsedTimer m_sinceStart;
    qint64 m_ticks = 0;
    qint64 m_ticksDuringRun = 0;
    bool m_wasSyncing = false;
    qint64 m_firstPaintedEpochNs = 0;
};
