#pragma once

// Decodes large push texts off the server's thread, so that other connections are answered
// while one is decoded; what was decoded comes back to the server's thread. One worker decodes
// for both sides of the server (HTTP bodies and WebSocket messages), in the order asked, so a
// single decoding's working memory is held at a time. What is handed to it is bounded by the
// server's body budget.

#include <QObject>
#include <QThreadPool>

#include <cstddef>
#include <functional>

namespace quillpane {

class PushBodyDecoder
{
public:
    // Texts up to this size are decoded in place: the hand-off would cost more.
    static constexpr std::size_t kInPlaceBytes = 256 * 1024;

    // Runs one decoding, later and on any thread.
    using Runner = std::function<void(std::function<void()> work)>;
    // What a decoding hands back: the rest of the work, run on the thread of the context.
    using Decode = std::function<std::function<void()>()>;

    // Made on the thread the results come back to.
    PushBodyDecoder();
    // Texts not yet decoded are dropped; the one being decoded is waited for.
    ~PushBodyDecoder();
    PushBodyDecoder(const PushBodyDecoder &) = delete;
    PushBodyDecoder &operator=(const PushBodyDecoder &) = delete;

    // In place of the worker (tests run the work when they choose).
    void setRunner(Runner runner) { m_runner = std::move(runner); }

    // Whether a text of `bytes` goes to the worker; else the caller decodes it in place.
    bool takes(std::size_t bytes) const;
    // Runs `decode` on the worker, then what it hands back on `context`'s thread; that is
    // dropped when `context` is gone by then.
    void run(QObject *context, Decode decode);

private:
    Runner m_runner;
    // Results come back through it, and are dropped with it.
    QObject m_context;
    // Declared last, so that it is gone (its running decoding finished) before the rest.
    QThreadPool m_pool;
};

} // namespace quillpane
