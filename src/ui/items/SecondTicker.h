#pragma once

// The one clock tick every timer item view redraws on, once a second: one timer for all of
// them instead of one each. It runs only while a view is subscribed (a view subscribes while
// it is shown), so a hidden window costs no wake-ups.

#include <QObject>

#include <chrono>
#include <functional>
#include <map>

class QTimer;

namespace quillpane {

class SecondTicker : public QObject
{
    Q_OBJECT

public:
    explicit SecondTicker(std::chrono::milliseconds interval = std::chrono::seconds(1),
                          QObject *parent = nullptr);

    // Calls `onTick` on every tick until `receiver` unsubscribes or is destroyed; subscribing
    // again replaces the call.
    void subscribe(QObject *receiver, std::function<void()> onTick);
    void unsubscribe(QObject *receiver);
    bool isRunning() const;
    std::size_t subscriberCount() const { return m_subscribers.size(); }

signals:
    void ticked();

private:
    struct Subscription
    {
        QMetaObject::Connection tick;
        QMetaObject::Connection destroyed;
    };

    QTimer *m_timer;
    std::map<QObject *, Subscription> m_subscribers;
};

} // namespace quillpane
