/*
 * Runs the jobs it is handed, one at a time, on one thread. start, wait and serve share m_job,
 * m_busy and m_quit under one mutex, and each change notifies one condition variable.
 */
#include "sideworker.h"

#include <utility>

SideWorker::SideWorker() : m_thread([this] { serve(); })
{}

SideWorker::~SideWorker()
{
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void SideWorker::start(std::function<void()> job)
{
    {
        const std::lock_guard lock(m_mutex);
        m_job = std::move(job);
        m_busy = true;
    }
    m_changed.notify_all();
}

void SideWorker::wait()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_busy; });
}

void SideWorker::serve()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_quit || m_job; });
        // Quitting ends the thread only when no job is pending; a job already handed over runs
        // first.
        if (!m_job)
            return;
        std::function<void()> job = std::exchange(m_job, nullptr);
        // Unlocked while the job runs, so that start and wait are not blocked.
        lock.unlock();
        job();
        lock.lock();
        m_busy = false;
        m_changed.notify_all();
    }
}
