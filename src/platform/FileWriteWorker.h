#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace quillpane {

// The one thread that writes one file. Jobs run there one at a time, so two writes of the
// file never overlap; a job handed over while another waits replaces it, as only the newest
// content matters. Jobs must not touch main-thread objects: they carry copies of what they
// write.
class FileWriteWorker
{
public:
    FileWriteWorker();
    // Runs what is still waiting, then ends the thread.
    ~FileWriteWorker();
    FileWriteWorker(const FileWriteWorker &) = delete;
    FileWriteWorker &operator=(const FileWriteWorker &) = delete;

    void submit(std::function<void()> job);
    // Returns once every job handed over so far has run.
    void wait();
    // The same, at quit: a job still running while a newer one waits behind it is asked to stop
    // (stopRequested), as the newer one writes the file anew anyway.
    void finishNewest();
    // For the running job: whether finishNewest asked it to stop. A job that stops leaves its
    // file as it was.
    bool stopRequested() const { return m_stopRequested.load(); }

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::function<void()> m_waiting;
    bool m_running = false;
    std::atomic<bool> m_stopRequested { false };
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace quillpane
