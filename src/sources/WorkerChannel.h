#pragma once

#include "platform/RunLater.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace quillpane {

// Runs slow work (reading files of any kind) on a thread of its own and hands each result back
// to the owner's thread through `receiver`'s event queue, in the order the work was started:
// a result that is ready early waits for those started before it. After close() (and so after
// the owner is gone) results are dropped, even those already queued. Owned and used on one
// thread.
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
        const std::uint64_t ticket = m_shared->started++;
        runningWork().fetch_add(1);
        try {
            std::thread([shared = m_shared, ticket, work = std::move(work), done = std::move(done)]() mutable {
                // What the work holds goes before the count does: after it, the thread touches nothing.
                runAndHandOver<Result>(std::move(shared), ticket, std::move(work), std::move(done));
                endOfWork();
            }).detach();
        } catch (...) {
            endOfWork();
            throw;
        }
    }

    // Returns once the work of every channel has run, also that of channels already gone. The
    // program calls it as it ends, so no worker thread outlives main: one still writing a line
    // would hold standard output's lock while exit() waits for it.
    static void waitForAllWork()
    {
        for (int running = runningWork().load(); running != 0; running = runningWork().load())
            runningWork().wait(running);
    }

    void close()
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->open = false;
        m_shared->receiver = nullptr;
        m_shared->ready.clear();
    }

private:
    // Work started and not yet run out, in all channels. Never destroyed (an atomic has nothing
    // to destroy), so a thread that ends during exit finds it whole.
    static std::atomic<int> &runningWork()
    {
        static std::atomic<int> running { 0 };
        return running;
    }
    static void endOfWork()
    {
        runningWork().fetch_sub(1);
        runningWork().notify_all();
    }

    struct Shared
    {
        std::mutex mutex;
        QObject *receiver = nullptr;
        // The rest is read and written on the owner's thread only.
        bool open = true;
        std::uint64_t started = 0; // tickets handed out
        std::uint64_t delivered = 0; // the ticket whose result goes next
        std::map<std::uint64_t, std::function<void()>> ready; // results waiting for earlier ones
    };

    template <class Result>
    static void runAndHandOver(std::shared_ptr<Shared> shared, std::uint64_t ticket, std::function<Result()> work,
                               std::function<void(Result)> done)
    {
        Result result = work();
        std::lock_guard lock(shared->mutex);
        if (!shared->receiver)
            return;
        runLater(shared->receiver, [shared, ticket, done = std::move(done), result = std::move(result)]() mutable {
            if (!shared->open)
                return;
            shared->ready.emplace(ticket, [done = std::move(done), result = std::move(result)]() mutable {
                done(std::move(result));
            });
            deliverReady(shared);
        });
    }

    // Hands on the results that are next in line. A callback may close the channel or start
    // more work.
    static void deliverReady(const std::shared_ptr<Shared> &shared)
    {
        while (shared->open) {
            const auto next = shared->ready.find(shared->delivered);
            if (next == shared->ready.end())
                return;
            std::function<void()> deliver = std::move(next->second);
            shared->ready.erase(next);
            ++shared->delivered;
            deliver();
        }
    }

    std::shared_ptr<Shared> m_shared;
};

} // namespace quillpane
