#pragma once

#include <QObject>

#include <functional>

namespace quillpane {

// Calls back when the machine wakes, from logind's PrepareForSleep(false) on the system bus,
// where one is offered.
class WakeWatcher : public QObject
{
    Q_OBJECT

public:
    explicit WakeWatcher(std::function<void()> woke, QObject *parent = nullptr);
    ~WakeWatcher() override;

private slots:
    void prepareForSleep(bool sleeping);

private:
    std::function<void()> m_woke;
};

} // namespace quillpane
