#pragma once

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

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::function<void()> m_waiting;
    bool m_running = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace quillpane
