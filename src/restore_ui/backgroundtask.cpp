#include "backgroundtask.h"

#include <QThread>

BackgroundTask::BackgroundTask(QObject *parent) : QObject(parent)
{}

BackgroundTask::~BackgroundTask()
{
    waitForEnd(false);
}

bool BackgroundTask::start(std::function<void()> work, std::function<void()> then)
{
    if (m_thread)
        return false;
    m_then = std::move(then);
    m_thread = QThread::create(std::move(work));
    // An end already on its way when the task was waited for belongs to no task any more.
    const quint64 task = ++m_taskNumber;
    connect(m_thread, &QThread::finished, this, [this, task] {
        if (task == m_taskNumber && m_thread)
            onFinished();
    });
    m_thread->start();
    return true;
}

void BackgroundTask::waitForEnd(bool followUp)
{
    if (!m_thread)
        return;
    ++m_taskNumber;
    if (!followUp)
        m_then = nullptr;
    onFinished();
}

void BackgroundTask::onFinished()
{
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    // The follow-up may start the next task.
    const std::function<void()> then = std::exchange(m_then, nullptr);
    if (then)
        then();
}
