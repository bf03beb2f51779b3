// Push payloads and WebSocket messages from arbitrary bytes: decoding either fails cleanly or
// gives a record that converts into display items and survives an encode/decode round trip, and
// reading the text with the bounds decodes to the same once the card store has bounded both.

#include "model/CardData.h"
#include "model/Json.h"
#include "model/PushBounds.h"
#include "model/records/PushData.h"
#include "model/records/PushText.h"
#include "model/records/WebSocketMessage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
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

    // Reading the text as the push transports do leaves out what a card would not keep: the
    // push and the message are taken exactly when the whole text gives them, and the same once
    // the card store has bounded them.
    const Json read = PushText::read(text).json();
    const auto decodeBoth = [&](auto decode) {
        std::optional<decltype(decode(read))> a, b;
        try { a = decode(read); } catch (const DecodeError &) {}
        try { b = decode(*parsed); } catch (const DecodeError &) {}
        if (a.has_value() != b.has_value())
            std::abort();
        if (a && !(*a == *b))
            std::abort();
    };
    const auto bounded = [](std::optional<PushData> push) {
        if (push)
            pushbounds::apply(*push);
        return push;
    };
    decodeBoth([&](const Json &v) { return bounded(PushData::fromJson(v)); });
    decodeBoth([&](const Json &v) { return bounded(WebSocketMessage::fromJson(v).toPushData()); });

    try {
        WebSocketMessage message = WebSocketMessage::fromJson(*parsed);
        if (auto push = message.toPushData())
            (void)push->toCardItems(false, std::nullopt, std::string("white"));
    } catch (const DecodeError &) {
    }
    return 0;
}
