#pragma once

#include <QObject>

#include <functional>

class QThread;

// Runs one piece of work at a time on a thread of its own, so that the window goes on
// answering while the disk is read or written; what follows the work runs on the window's
// thread. A task still running when its owner goes is waited for.
class BackgroundTask : public QObject
{
    Q_OBJECT
public:
    explicit BackgroundTask(QObject *parent = nullptr);
    ~BackgroundTask() override;

    // Starts work unless a task is running already (then false). then runs afterwards, here.
    bool start(std::function<void()> work, std::function<void()> then);
    bool isRunning() const { return m_thread != nullptr; }
    // Waits until the work has ended; then runs what follows it, or drops it.
    void waitForEnd(bool followUp);

private:
    void onFinished();

    QThread *m_thread = nullptr;
    quint64 m_taskNumber = 0;
    std::function<void()> m_then;
};
