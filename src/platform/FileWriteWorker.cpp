/*
 * Runs submitted jobs one at a time on a single thread started in the constructor. The slot
 * m_waiting holds at most one job, so a later submit replaces a job that has not started yet.
 * m_mutex guards all the flags. m_wake signals new work or shutdown, and m_idle tells wait() that
 * a job has finished.
 */
#include "platform/FileWriteWorker.h"

#include "platform/StopProgress.h"

namespace quillpane {

FileWriteWorker::FileWriteWorker()
    : m_thread([this] { run(); })
{
}

FileWriteWorker::~FileWriteWorker()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void FileWriteWorker::submit(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        m_waiting = std::move(job);
    }
    m_wake.notify_one();
}

void FileWriteWorker::wait()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_waiting && !m_running; });
}

void FileWriteWorker::finishNewest()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_running && m_waiting)
            m_stopRequested = true;
    }
    wait();
}

void FileWriteWorker::run()
{
    // A stop that waits for this file is moving while the file is being written.
    const StopProgress::CountedThread counted;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_waiting || m_stopping; });
        if (!m_waiting)
            return; // stopping with nothing left to write
        // The slot is moved out and then explicitly reset, so a submit made during the job lands
        // in an empty slot. The lock is dropped around job() so submit and finishNewest do not
        // block on the write.
        std::function<void()> job = std::move(m_waiting);
        m_waiting = nullptr;
        m_running = true;
        m_stopRequested = false;
        lock.unlock();
        job();
        lock.lock();
        m_running = false;
        m_idle.notify_all();
    }
}

} // namespace quillpane
