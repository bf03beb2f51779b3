#pragma once

#include "cloud/realtime/RealtimeChangeEvent.h"

#include <QObject>
#include <QPointer>

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>

namespace quillpane {

// The row changes of one subscription, taken one at a time in arrival order: the consumer asks
// for the next change only when it has finished with the current one. Changes that arrive in
// between wait here, up to kMaxPending; past that the oldest waiting change is dropped and
// counted, so a stalled consumer cannot grow memory without bound.
class RealtimeChangeStream : public QObject
{
    Q_OBJECT

public:
    static constexpr std::size_t kMaxPending = 10000;

    // nullopt: the stream has ended (unsubscribed, client disconnected or given up).
    using Next = std::function<void(std::optional<RealtimeChangeEvent>)>;

    explicit RealtimeChangeStream(QObject *parent = nullptr);

    // Hands the next change (or the end) to `handler` on a later turn of the event loop, never
    // from inside this call. One request at a time: a second call before the first is answered
    // replaces it. After cancel() or the end has been handed out, handlers are answered with the end.
    void next(Next handler);
    // Stops the iteration: a waiting request is dropped without an answer, nothing more is kept.
    void cancel();
    bool isCancelled() const { return m_cancelled; }
    bool hasEnded() const { return m_ended; }
    std::size_t droppedCount() const { return m_dropped; }

    // The producer's side (the channel, or a fake in tests).
    void deliver(RealtimeChangeEvent event);
    void finish();

private:
    void answerLater();

    std::deque<RealtimeChangeEvent> m_pending;
    Next m_handler;
    bool m_answerQueued = false;
    bool m_ended = false;
    bool m_cancelled = false;
    std::size_t m_dropped = 0;
};

} // namespace quillpane
