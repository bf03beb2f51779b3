// Push payloads and WebSocket messages from arbitrary bytes: decoding either fails cleanly or
// gives a record that converts into display items and survives an encode/decode round trip.

#include "model/CardData.h"
#include "model/Json.h"
#include "model/records/PushData.h"
#include "model/records/WebSocketMessage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace quillpane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string_view text(reinterpret_cast<const char *>(data), size);
    auto parsed = json::tryParse(text);
    if (!parsed)
        return 0;

    try {
        PushData push = PushData::fromJson(*parsed);
        (void)push.toCardItems(true, std::string("blue"), std::string("white"));
        (void)push.toCardItems(false, std::nullopt, std::nullopt);
        if (!(PushData::fromJson(json::parse(json::dump(toJson(push)))) == push))
            std::abort();
    } catch (const DecodeError &) {
    }

    try {
        WebSocketMessage message = WebSocketMessage::fromJson(*parsed);
        if (auto push = message.toPushData())
            (void)push->toCardItems(false, std::nullopt, std::string("white"));
    } catch (const DecodeError &) {
    }
    return 0;
}
