/*
 * Checks that the WebSocket codec gives the same events however its input is split. The same bytes
 * go to two codecs: one gets them in a single append, the other in chunks of 1 to 16 bytes. The
 * run aborts if the two event lists differ in length, in any kind or payload, or if any payload
 * exceeds kMaxMessageBytes. readAll drains next() after each append and stops at the first
 * TooLarge or ProtocolError event, so both runs end at the same fatal event.
 */
#include "push/WebSocketCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

using quillpane::WebSocketCodec;

namespace {
std::vector<WebSocketCodec::Event> readAll(WebSocketCodec &codec, std::string_view bytes, std::size_t chunk)
{
    std::vector<WebSocketCodec::Event> events;
    for (std::size_t i = 0; i < bytes.size(); i += chunk) {
        codec.append(bytes.substr(i, chunk));
        // Events are drained after every append, so a message that completes in the middle of the
        // stream comes out in the same place in either run.
        while (auto e = codec.next()) {
            events.push_back(*e);
            if (e->kind == WebSocketCodec::Event::Kind::TooLarge ||
                e->kind == WebSocketCodec::Event::Kind::ProtocolError)
                return events;
        }
    }
    return events;
}
} // namespace

// The first byte picks the chunk size: however the stream is cut, the same events come out.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte maps to a chunk size from 1 to 16; for example, 35 % 16 is 3, which gives
    // chunks of 4 bytes.
    const std::size_t chunk = 1 + data[0] % 16;
    const std::string_view bytes(reinterpret_cast<const char *>(data) + 1, size - 1);
    WebSocketCodec whole;
    WebSocketCodec pieces;
    // A chunk one byte longer than the stream makes the loop append everything in one pass; with
    // an empty stream the loop never runs and both lists stay empty.
    const auto a = readAll(whole, bytes, bytes.size() + 1);
    const auto b = readAll(pieces, bytes, chunk);
    if (a.size() != b.size())
        std::abort();
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || a[i].payload != b[i].payload ||
            a[i].payload.size() > WebSocketCodec::kMaxMessageBytes)
            std::abort();
    }
    return 0;
}
