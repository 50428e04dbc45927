#pragma once

#include <QDateTime>
#include <QObject>

class QTimer;

// When a set copied soon after its files change is due: once its source has been quiet for
// the quiet time since its last change; where the changes never pause that long, once its
// first change not yet copied is twice the quiet time old. Runs thus come at most once per
// quiet time, and a source written to without end is still copied. Times come from the
// program's clock; a timer runs only while a change waits, and wakes at most once per
// quiet time however many changes come.
class QuietPeriod : public QObject
{
    Q_OBJECT
public:
    explicit QuietPeriod(int quietSeconds, QObject *parent = nullptr);

    // A change now.
    void noteChange();
    // Whether a change waits for its run.
    bool isWaiting() const { return m_firstChange.isValid(); }
    // When the waiting changes are due; invalid when none waits.
    QDateTime dueMoment() const;
    // Emits due() when the waiting changes are due, else waits on (what the timer calls).
    void check();

signals:
    // The changes are due; the next change begins a new wait.
    void due();

private:
    void waitUntilDue();

    qint64 m_quietMs;
    QDateTime m_firstChange;
    QDateTime m_lastChange;
    QTimer *m_timer;
};
