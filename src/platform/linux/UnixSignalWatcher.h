#pragma once

#include <QObject>

#include <initializer_list>
#include <memory>

class QSocketNotifier;

namespace quillpane {

// Turns SIGTERM/SIGINT/SIGHUP into a Qt signal on the main thread (self-pipe), so the
// program can quit in order instead of dying mid-write.
class UnixSignalWatcher : public QObject
{
    Q_OBJECT
public:
    explicit UnixSignalWatcher(std::initializer_list<int> signalNumbers, QObject *parent = nullptr);
    ~UnixSignalWatcher() override;

signals:
    void signalReceived(int signalNumber);

private:
    static void handle(int signalNumber);
    void readPipe();

    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace quillpane
