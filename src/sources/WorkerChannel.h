#pragma once

#include "platform/RunLater.h"

#include <QObject>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace quillpane {

// Runs slow work (reading files of any kind) on a thread of its own and hands each result back
// to the owner's thread through `receiver`'s event queue. After close() (and so after the
// owner is gone) results are dropped, even those already queued. Owned and used on one thread.
class WorkerChannel
{
public:
    // `receiver` lives on the owner's thread and outlives the channel or is deleted later.
    explicit WorkerChannel(QObject *receiver)
        : m_shared(std::make_shared<Shared>())
    {
        m_shared->receiver = receiver;
    }
    ~WorkerChannel() { close(); }
    WorkerChannel(const WorkerChannel &) = delete;
    WorkerChannel &operator=(const WorkerChannel &) = delete;

    template <class Result>
    void run(std::function<Result()> work, std::function<void(Result)> done)
    {
        std::thread([shared = m_shared, work = std::move(work), done = std::move(done)]() mutable {
            Result result = work();
            std::lock_guard lock(shared->mutex);
            if (!shared->receiver)
                return;
            runLater(shared->receiver,
                     [shared, done = std::move(done), result = std::move(result)]() mutable {
                         if (shared->open)
                             done(std::move(result));
                     });
        }).detach();
    }

    void close()
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->open = false;
        m_shared->receiver = nullptr;
    }

private:
    struct Shared
    {
        std::mutex mutex;
        QObject *receiver = nullptr;
        bool open = true; // read and written on the owner's thread only
    };
    std::shared_ptr<Shared> m_shared;
};

} // namespace quillpane
