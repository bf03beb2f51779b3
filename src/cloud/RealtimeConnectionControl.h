#pragma once

#include <QObject>

#include <optional>
#include <string>

namespace quillpane {

// What the cloud sync pane sees of the realtime channel: its state and the two switches.
// stateChanged fires after any of the three states changed.
class RealtimeConnectionControl : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool isConnected() const = 0;
    virtual bool isConnecting() const = 0;
    virtual const std::optional<std::string> &connectionError() const = 0;

    virtual void connect() = 0;
    virtual void disconnect() = 0;

signals:
    void stateChanged();
};

} // namespace quillpane
