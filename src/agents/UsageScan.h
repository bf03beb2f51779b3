#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace quillpane {

// Reads logs 0..count-1 on up to `threads` threads (the calling one alone when 1) and hands
// each result to `merge` under one lock, so what merge builds needs no lock of its own. Each
// thread makes its own reading state with `makeState` (line parsers and calendars are not
// shared). `read(index, state)` returns the result of one log. The first exception a thread
// throws is thrown again here once all have stopped.
template<typename MakeState, typename Read, typename Merge>
void readLogs(std::size_t count, int threads, MakeState makeState, Read read, Merge merge)
{
    const std::size_t wanted = std::min<std::size_t>(count, static_cast<std::size_t>(std::max(threads, 1)));
    if (wanted <= 1) {
        auto state = makeState();
        for (std::size_t i = 0; i < count; ++i)
            merge(i, read(i, state));
        return;
    }
    std::atomic<std::size_t> next { 0 };
    std::mutex lock;
    std::exception_ptr failure;
    const auto work = [&] {
        try {
            auto state = makeState();
            for (std::size_t i = next++; i < count; i = next++) {
                auto result = read(i, state);
                const std::lock_guard<std::mutex> hold(lock);
                merge(i, std::move(result));
            }
        } catch (...) {
            const std::lock_guard<std::mutex> hold(lock);
            if (!failure)
                failure = std::current_exception();
            next = count;
        }
    };
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < wanted; ++t)
        pool.emplace_back(work);
    work();
    for (std::thread &thread : pool)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace quillpane
