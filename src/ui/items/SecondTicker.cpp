/*
 * Shares one precise timer among subscribers. Each subscription connects a callback to ticked and
 * a handler for the receiver's destruction, and the timer runs only while the map has entries.
 */
#include "ui/items/SecondTicker.h"

#include <QTimer>

namespace quillpane {

SecondTicker::SecondTicker(std::chrono::milliseconds interval, QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    // No slack: a clock that shows seconds must not drift a second behind now and then.
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(interval);
    connect(m_timer, &QTimer::timeout, this, &SecondTicker::ticked);
}

void SecondTicker::subscribe(QObject *receiver, std::function<void()> onTick)
{
    // Dropping any earlier subscription first keeps one tick connection per receiver.
    unsubscribe(receiver);
    Subscription subscription;
    subscription.tick = connect(this, &SecondTicker::ticked, receiver, std::move(onTick));
    subscription.destroyed =
        connect(receiver, &QObject::destroyed, this, [this, receiver] { unsubscribe(receiver); });
    m_subscribers.emplace(receiver, subscription);
    if (!m_timer->isActive())
        m_timer->start();
}

void SecondTicker::unsubscribe(QObject *receiver)
{
    const auto it = m_subscribers.find(receiver);
    if (it == m_subscribers.end())
        return;
    disconnect(it->second.tick);
    disconnect(it->second.destroyed);
    m_subscribers.erase(it);
    if (m_subscribers.empty())
        m_timer->stop();
}

bool SecondTicker::isRunning() const
{
    return m_timer->isActive();
}

} // namespace quillpane
