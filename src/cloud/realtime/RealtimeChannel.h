#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quillpane {

class RealtimeChangeStream;

// One channel of a realtime client. Completions run on the main thread on a later turn of the
// event loop, never from inside the call that took them; a completion may drop the last
// reference to the channel or its client, and one whose channel is gone is dropped unrun.
class RealtimeChannel
{
public:
    // nullopt when the server accepted the join; otherwise what went wrong, as text.
    using SubscribeDone = std::function<void(std::optional<std::string> error)>;

    virtual ~RealtimeChannel() = default;

    // The name the channel was opened with ("card_data_changes"); its topic is "realtime:" + name.
    virtual std::string name() const = 0;

    // Registers, before subscribe, a subscription to inserts, updates and deletions of one
    // table of one schema, without a row filter. The stream yields the changes whose bindings
    // the server confirmed at the join, in arrival order; it ends when the channel leaves or
    // the client disconnects or gives up.
    virtual std::shared_ptr<RealtimeChangeStream> postgresChanges(const std::string &schema,
                                                                  const std::string &table) = 0;

    // Joins the channel (connecting the client first when it is not connected). Fails on a
    // refused join, a binding mismatch, or no answer within the client's time-out.
    virtual void subscribe(SubscribeDone done) = 0;

    // Leaves the channel; `done` runs once the server answered, the time-out passed, or at
    // once (on a later turn) when there is no connection to leave on.
    virtual void unsubscribe(std::function<void()> done) = 0;
};

} // namespace quillpane
