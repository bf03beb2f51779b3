#pragma once

#include <QObject>

namespace quillpane {

// Reports whether the network path is usable, from the system's reachability information.
// Only a known disconnection counts as unusable: without a reachability backend the path is
// taken as usable. The first report follows start() on a later turn of the event loop.
class NetworkMonitor : public QObject
{
    Q_OBJECT

public:
    explicit NetworkMonitor(QObject *parent = nullptr);

    void start();
    bool isSatisfied() const;

signals:
    void pathChanged(bool satisfied);

private:
    void report();
};

} // namespace quillpane
