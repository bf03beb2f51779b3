#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace quillpane {

struct PushData;
struct PushResponse;

// What every push transport (HTTP, Unix socket, drop folder) offers its owner.
class PushListener
{
public:
    using Handler = std::function<PushResponse(const PushData &)>;
    // For a transport on a thread of its own: the answer when the push could be settled on
    // that thread (it may move from `data`); none sends it to the handler on the card
    // store's thread. `bytes` is the push's size as received.
    using Offer = std::function<std::optional<PushResponse>(PushData &data, std::size_t bytes)>;

    virtual ~PushListener() = default;
    // Returns false and fills *error when the transport cannot be set up.
    virtual bool start(std::string *error) = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    void setOnDataReceived(Handler handler) { m_onDataReceived = std::move(handler); }
    const Handler &onDataReceived() const { return m_onDataReceived; }

protected:
    Handler m_onDataReceived;
};

} // namespace quillpane
