/*
 * Buffers delivered changes and answers one outstanding next() request at a time. next, deliver
 * and finish each call answerLater, which posts at most one answer at a time, guarded by
 * m_answerQueued. That answer hands over the oldest pending change, or nullopt once the stream has
 * ended and the buffer is empty. cancel drops the handler and the buffer, so no answer follows.
 */
#include "cloud/realtime/RealtimeChangeStream.h"

#include "platform/RunLater.h"

#include <QCoreApplication>

#include <utility>

namespace quillpane {

RealtimeChangeStream::RealtimeChangeStream(QObject *parent)
    : QObject(parent)
{
}

void RealtimeChangeStream::next(Next handler)
{
    if (m_cancelled)
        return;
    m_handler = std::move(handler);
    // An ended stream still hands out its pending changes first; the end comes only after them.
    if (!m_pending.empty() || m_ended)
        answerLater();
}

void RealtimeChangeStream::cancel()
{
    m_cancelled = true;
    m_handler = nullptr;
    m_pending.clear();
}

void RealtimeChangeStream::deliver(RealtimeChangeEvent event)
{
    if (m_ended || m_cancelled)
        return;
    // At the cap the oldest change goes: with kMaxPending at 10000, the 10001st waiting change
    // evicts the first.
    if (m_pending.size() >= kMaxPending) {
        m_pending.pop_front();
        ++m_dropped;
    }
    m_pending.push_back(std::move(event));
    if (m_handler)
        answerLater();
}

void RealtimeChangeStream::finish()
{
    if (m_ended)
        return;
    m_ended = true;
    if (m_handler)
        answerLater();
}

void RealtimeChangeStream::answerLater()
{
    if (m_answerQueued)
        return;
    m_answerQueued = true;
    // Posted to the application object with a guard, not to the stream itself, so a consumer
    // may drop the last reference to the stream from inside its handler.
    runLater(QCoreApplication::instance(), [this, guard = QPointer<RealtimeChangeStream>(this)] {
        if (!guard)
            return;
        m_answerQueued = false;
        if (m_cancelled || !m_handler)
            return;
        std::optional<RealtimeChangeEvent> event;
        if (!m_pending.empty()) {
            event = std::move(m_pending.front());
            m_pending.pop_front();
        } else if (!m_ended) {
            // Nothing to give and not ended: the request waits, and a later deliver or finish
            // posts again.
            return;
        }
        // Moved out and cleared before the call, so the handler can call next() to set its
        // successor.
        Next handler = std::move(m_handler);
        m_handler = nullptr;
        handler(std::move(event));
    });
}

} // namespace quillpane
