#pragma once

#include "cloud/realtime/RealtimeChannel.h"
#include "model/JsonFwd.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

class WebSocketRealtimeClient;

// One channel of a WebSocketRealtimeClient. It outlives its client safely: once the client is
// gone, subscribe fails and unsubscribe completes at once.
class WebSocketRealtimeChannel : public QObject, public RealtimeChannel
{
    Q_OBJECT

public:
    WebSocketRealtimeChannel(std::string name, WebSocketRealtimeClient &client);
    ~WebSocketRealtimeChannel() override;

    std::string name() const override { return m_name; }
    std::string topic() const { return "realtime:" + m_name; }
    std::shared_ptr<RealtimeChangeStream> postgresChanges(const std::string &schema,
                                                          const std::string &table) override;
    void subscribe(SubscribeDone done) override;
    void unsubscribe(std::function<void()> done) override;

    // From the client.
    // Joins (again) when subscribed; true when a join went out.
    bool socketOpened();
    void socketLost();
    void handleMessage(const std::string &event, const Json &payload, const std::string &ref);
    // Ends the channel: a pending subscribe fails with `reason`, waiting leaves complete and
    // the streams end.
    void close(const std::string &reason);
    void detach();

private:
    enum class State { closed, joining, joined, leaving };

    struct Binding
    {
        std::string schema;
        std::string table;
        std::shared_ptr<RealtimeChangeStream> stream;
        std::optional<std::int64_t> id;
    };

    void sendJoin();
    void onJoinReply(const std::string &status, const Json &response);
    void onLeaveReply();
    void deliverChange(const Json &payload);
    void finishSubscribe(std::optional<std::string> error);
    void finishLeave();
    void cancelTask(std::uint64_t &task);
    void post(std::function<void()> work);

    std::string m_name;
    WebSocketRealtimeClient *m_client = nullptr;
    State m_state = State::closed;
    std::vector<Binding> m_bindings;
    std::string m_joinRef;
    std::string m_leaveRef;
    SubscribeDone m_subscribeDone;
    std::vector<std::function<void()>> m_leaveDone;
    std::uint64_t m_joinTimeoutTask = 0;
    std::uint64_t m_leaveTimeoutTask = 0;
};

} // namespace quillpane
