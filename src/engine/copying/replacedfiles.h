#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// Lets go of the files that copies have replaced, on a thread of its own. The last handle
// of a replaced file is what frees its blocks, and on a file system that discards freed
// blocks that waits for the disk, once for every file. A copy hands the replaced file's
// handle over here, so that this wait overlaps the next copies instead of stalling them.
// finish() (and the destructor) returns once every handle is closed.
class ReplacedFiles
{
public:
    ReplacedFiles() = default;
    ~ReplacedFiles();
    ReplacedFiles(const ReplacedFiles &) = delete;
    ReplacedFiles &operator=(const ReplacedFiles &) = delete;

    // Takes over fd and closes it soon. Waits while many handles are still open, so the
    // process stays far from its limit of open files.
    void release(int fd);
    void finish();

private:
    void closeHandles();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<int> m_handles;
    std::thread m_closer;
    bool m_finishing = false;
};
