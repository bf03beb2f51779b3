/*
 * Tests WebSocketCodec both as a frame encoder and as a streaming decoder. clientFrame builds
 * input by encoding a frame with encodeFrame, overwriting its first byte and optionally masking
 * the payload. Bytes go into a codec through append, and events come out of next until it returns
 * nothing, which is what drain does. The cases cover the three length encodings, the masking rule
 * for each sender, reassembly across chunks and fragments, and the size and framing violations.
 * Those violations yield TooLarge or ProtocolError, and after a ProtocolError the codec stays
 * failed.
 */
#include "push/WebSocketCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quillpane;
using Kind = WebSocketCodec::Event::Kind;

namespace {

// A client frame: masked with a fixed key, or unmasked.
std::string clientFrame(std::uint8_t firstByte, const std::string &payload, bool masked = true)
{
    // The low four bits of firstByte are passed as the opcode. The caller's whole first byte then
    // replaces the encoded one, so tests can set the final and reserved bits freely.
    std::string frame = WebSocketCodec::encodeFrame(firstByte & 0x0F, payload);
    frame[0] = static_cast<char>(firstByte);
    if (!masked)
        return frame;
    // Whatever precedes the payload is the header, whose size depends on the length form. The mask
    // bit is set in the second byte and the four key bytes are inserted right after the header.
    // The payload is then XORed with the key, cycling every four bytes.
    const std::size_t header = frame.size() - payload.size();
    frame[1] = static_cast<char>(frame[1] | 0x80);
    const std::string key = "\x12\x34\x56\x78";
    std::string out = frame.substr(0, header) + key;
    for (std::size_t i = 0; i < payload.size(); ++i)
        out.push_back(static_cast<char>(payload[i] ^ key[i % 4]));
    return out;
}

std::vector<WebSocketCodec::Event> drain(WebSocketCodec &codec)
{
    std::vector<WebSocketCodec::Event> events;
    // next returns an empty optional once no complete event is buffered, which ends the loop.
    while (auto event = codec.next())
        events.push_back(*event);
    return events;
}

} // namespace

TEST(WebSocketCodec, AcceptValueOfTheRfcSample)
{
    // Checks the handshake accept value computed for a known key and answer pair.
    EXPECT_EQ(WebSocketCodec::acceptValue("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

TEST(WebSocketCodec, TextFrameLengthForms)
{
    struct Case
    {
        std::size_t length;
        std::string header;
    };
    // 125 bytes fit the 7-bit length field. 126 and 65535 need the 16-bit extended length, and
    // 65536 needs the 64-bit form. In each case the frame is the header followed by the unmasked
    // payload.
    const std::vector<Case> cases {
        { 125, std::string("\x81\x7D", 2) },
        { 126, std::string("\x81\x7E\x00\x7E", 4) },
        { 65535, std::string("\x81\x7E\xFF\xFF", 4) },
        { 65536, std::string("\x81\x7F\x00\x00\x00\x00\x00\x01\x00\x00", 10) },
    };
    for (const auto &c : cases) {
        const std::string frame = WebSocketCodec::encodeText(std::string(c.length, 'x'));
        EXPECT_EQ(frame.substr(0, c.header.size()), c.header) << c.length;
        EXPECT_EQ(frame.size(), c.header.size() + c.length) << c.length;
        // What the server writes, a reader of server frames reads back.
        WebSocketCodec codec(WebSocketCodec::Sender::server);
        codec.append(frame);
        const auto events = drain(codec);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].payload.size(), c.length);
    }
}

TEST(WebSocketCodec, FramesMustBeMaskedAsTheirSenderMust)
{
    struct Case
    {
        WebSocketCodec::Sender sender;
        std::uint8_t firstByte;
        bool masked;
        Kind kind;
        bool text;
    };
    using Sender = WebSocketCodec::Sender;
    // Client frames must be masked and server frames must not be. A frame masked the wrong way is
    // a ProtocolError whatever its opcode, ping included. A binary message is a Message with text
    // false.
    const std::vector<Case> cases {
        { Sender::client, 0x81, true, Kind::Message, true },
        { Sender::client, 0x82, true, Kind::Message, false },
        { Sender::client, 0x81, false, Kind::ProtocolError, false },
        { Sender::client, 0x89, false, Kind::ProtocolError, false },
        { Sender::server, 0x81, false, Kind::Message, true },
        { Sender::server, 0x81, true, Kind::ProtocolError, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "first byte " << int(c.firstByte) << " masked " << c.masked
                                        << " from a " << (c.sender == Sender::client ? "client" : "server"));
        WebSocketCodec codec(c.sender);
        codec.append(clientFrame(c.firstByte, R"({"action":"list"})", c.masked));
        const auto event = codec.next();
        ASSERT_TRUE(event);
        EXPECT_EQ(event->kind, c.kind);
        EXPECT_EQ(event->text, c.text);
        if (c.kind == Kind::Message) {
            EXPECT_EQ(event->payload, R"({"action":"list"})");
        }
    }
}

TEST(WebSocketCodec, FramesAreBufferedAcrossChunksAndCoalescedFramesAllRead)
{
    const std::string big(70000, 'b'); // longer than one 64 KiB read
    const std::string stream = clientFrame(0x81, "one") + clientFrame(0x81, big) + clientFrame(0x81, "three");

    // Byte by byte: nothing is lost or decoded early.
    WebSocketCodec trickle;
    std::vector<std::string> got;
    // Feeding one byte at a time and draining after each byte checks that a partial header or
    // payload never yields an event early. The default codec accepts these masked frames, as a
    // reader of client frames does.
    for (char c : stream) {
        trickle.append(std::string_view(&c, 1));
        for (const auto &e : drain(trickle))
            got.push_back(e.payload);
    }
    EXPECT_EQ(got, (std::vector<std::string> { "one", big, "three" }));

    // All in one chunk.
    WebSocketCodec whole;
    whole.append(stream);
    const auto events = drain(whole);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].payload, "three");
    // Once all three frames have been read, nothing is left held in the codec.
    EXPECT_EQ(whole.pendingBytes(), 0u);
}

TEST(WebSocketCodec, FragmentsJoinWithControlFramesBetween)
{
    WebSocketCodec codec;
    // The message is a text fragment, then a ping and an empty pong, then a continuation and a
    // final continuation. Control frames may come between fragments. The ping is reported on its
    // own and the fragments are joined in order.
    codec.append(clientFrame(0x01, "{\"action\":") + clientFrame(0x89, "hi") + clientFrame(0x8A, "") +
                 clientFrame(0x00, "\"li") + clientFrame(0x80, "st\"}"));
    const auto events = drain(codec);
    ASSERT_EQ(events.size(), 2u); // the pong is consumed silently
    EXPECT_EQ(events[0].kind, Kind::Ping);
    EXPECT_EQ(events[0].payload, "hi");
    EXPECT_EQ(events[1].kind, Kind::Message);
    EXPECT_EQ(events[1].payload, R"({"action":"list"})");
}

TEST(WebSocketCodec, CloseFrameIsReported)
{
    WebSocketCodec codec;
    // The close payload is returned untouched, and the codec does not interpret it.
    codec.append(clientFrame(0x88, std::string("\x03\xE8", 2)));
    const auto events = drain(codec);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].kind, Kind::Close);
    EXPECT_EQ(events[0].payload, std::string("\x03\xE8", 2));
}

TEST(WebSocketCodec, OversizedFramesAndMessagesAreRefusedFromTheirHeader)
{
    const auto limit = WebSocketCodec::kMaxMessageBytes;
    // A 64-bit length over the bound (and one of 2^63 and more), announced without a payload.
    for (const std::string &header : { std::string("\x81\xFF\x00\x00\x00\x00\x01\x00\x00\x01", 10),
                                       std::string("\x81\xFF\x80\x00\x00\x00\x00\x00\x00\x00", 10) }) {
        WebSocketCodec codec;
        codec.append(header);
        // The codec judges the announced 64-bit length from the header alone. It refuses the frame
        // without waiting for a payload that would never fit.
        auto event = codec.next();
        ASSERT_TRUE(event);
        EXPECT_EQ(event->kind, Kind::TooLarge);
    }
    // Fragments that only together pass the bound.
    WebSocketCodec codec;
    // Each fragment alone is within the bound, but the two together exceed it by 2 bytes.
    const std::string half(limit / 2 + 1, 'x');
    codec.append(clientFrame(0x01, half));
    EXPECT_FALSE(codec.next());
    // Only the first 10 bytes of the second frame are supplied. The refusal comes from the length
    // it announces, added to what the first fragment already holds.
    codec.append(clientFrame(0x80, half).substr(0, 10));
    auto event = codec.next();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->kind, Kind::TooLarge);
    // Exactly the bound is still a message.
    WebSocketCodec fits;
    // A message of exactly kMaxMessageBytes is still accepted, so the bound is inclusive.
    fits.append(clientFrame(0x81, std::string(limit, 'y')));
    event = fits.next();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->kind, Kind::Message);
}

TEST(WebSocketCodec, FramesThatBreakTheFramingRulesAreProtocolErrors)
{
    struct Case
    {
        const char *name;
        std::string stream;
    };
    // Control frames may carry at most 125 bytes of payload, and ping126 is one over.
    const std::string ping126 = clientFrame(0x89, std::string(126, 'p'));
    const std::vector<Case> cases {
        { "ping over 125 bytes", ping126 },
        { "only the header of a 1 MiB ping", std::string("\x89\xFF\x00\x00\x00\x00\x00\x10\x00\x00", 10) },
        { "close over 125 bytes", clientFrame(0x88, "\x03\xE8" + std::string(124, 'r')) },
        { "fragmented ping", clientFrame(0x09, "a") + clientFrame(0x80, "b") },
        { "lone continuation", clientFrame(0x80, R"({"action":"list"})") },
        { "unfinished lone continuation", clientFrame(0x00, "x") },
        { "text inside a fragmented message", clientFrame(0x01, "{\"act") + clientFrame(0x81, "{}") },
        { "reserved bit", clientFrame(0xC1, "{}") },
        { "reserved data opcode", clientFrame(0x83, "{}") },
        { "reserved control opcode", clientFrame(0x8B, "") },
    };
    for (const auto &c : cases) {
        WebSocketCodec codec;
        codec.append(c.stream);
        auto event = codec.next();
        ASSERT_TRUE(event) << c.name;
        EXPECT_EQ(event->kind, Kind::ProtocolError) << c.name;
        // On a protocol error the codec discards everything it buffered.
        EXPECT_EQ(codec.bufferedBytes(), 0u) << c.name;
        // Nothing after it is read.
        codec.append(clientFrame(0x81, "{}"));
        // The error sticks: a well-formed frame appended afterwards still yields ProtocolError.
        auto again = codec.next();
        ASSERT_TRUE(again);
        EXPECT_EQ(again->kind, Kind::ProtocolError) << c.name;
    }
    // The largest control payload is still fine.
    WebSocketCodec codec;
    codec.append(clientFrame(0x89, std::string(125, 'p')));
    const auto events = drain(codec);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Kind::Ping);
}
