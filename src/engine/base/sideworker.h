#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// A second thread kept for a run, for one job at a time: the caller hands it a job, goes on
// with its own half of the work and then waits for the job's end. Many small jobs (one a
// folder of a tree) cost a hand-over each, not a thread each.
class SideWorker
{
public:
    SideWorker();
    ~SideWorker();
    SideWorker(const SideWorker &) = delete;
    SideWorker &operator=(const SideWorker &) = delete;

    // Starts job on the side thread; the job before it must have been waited for.
    void start(std::function<void()> job);
    // Returns once the job started last has ended.
    void wait();

private:
    void serve();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::function<void()> m_job;
    bool m_busy = false;
    bool m_quit = false;
    std::thread m_thread; // last: it starts once the members above are made
};
