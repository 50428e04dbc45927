/*
 * Hands each released handle to a queue that one closer thread, started on the first release,
 * drains by closing handles one at a time. A single mutex and condition variable serve both sides:
 * release waits while the queue is full, and the closer waits while it is empty. finish asks the
 * closer to stop and joins it.
 */
#include "replacedfiles.h"

#include <unistd.h>

namespace {

// Far below the usual limit of 1024 open files, and plenty to keep the closer busy.
constexpr std::size_t MostWaiting = 64;

} // namespace

ReplacedFiles::~ReplacedFiles()
{
    finish();
}

void ReplacedFiles::release(int fd)
{
    std::unique_lock lock(m_mutex);
    if (!m_closer.joinable()) {
        // Cleared so that a closer started again after an earlier finish does not stop at once.
        m_finishing = false;
        m_closer = std::thread(&ReplacedFiles::closeHandles, this);
    }
    m_changed.wait(lock, [this] { return m_handles.size() < MostWaiting; });
    m_handles.push_back(fd);
    m_changed.notify_all();
}

void ReplacedFiles::finish()
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_closer.joinable())
            return;
        m_finishing = true;
        m_changed.notify_all();
    }
    m_closer.join();
}

void ReplacedFiles::closeHandles()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_handles.empty() || m_finishing; });
        // The closer returns only once the queue is empty and finishing is set, so every queued
        // handle is closed before finish's join returns.
        if (m_handles.empty())
            return;
        const int fd = m_handles.front();
        m_handles.pop_front();
        m_changed.notify_all();
        // The close runs unlocked, so a slow close does not keep release from queuing further
        // handles.
        lock.unlock();
        ::close(fd);
        lock.lock();
    }
}
