#pragma once

// The WebSocket framing of the loopback server: the handshake accept value, a reader that
// buffers received bytes and yields each complete message or control frame, and the writer
// of unmasked server frames. Pure apart from SHA-1, so it is tested on plain bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillpane {

class WebSocketCodec
{
public:
    // Who sends the frames read: a client masks every frame, a server none.
    enum class Sender { client, server };
    explicit WebSocketCodec(Sender sender = Sender::client)
        : m_sender(sender)
    {
    }

    // A message (joined from its fragments) or a frame announcing more than this closes the
    // connection: the same bound as an HTTP body.
    static constexpr std::uint64_t kMaxMessageBytes = 16 * 1024 * 1024;

    enum Opcode : std::uint8_t {
        Continuation = 0x0,
        Text = 0x1,
        Binary = 0x2,
        Close = 0x8,
        Ping = 0x9,
        Pong = 0xA,
    };

    struct Event
    {
        enum class Kind {
            Message, // a complete data message (payload not checked for UTF-8; see `text`)
            Close, // payload: the peer's status code and reason, possibly empty
            Ping, // payload: the application data to echo in the pong
            TooLarge, // the peer announced more than kMaxMessageBytes; nothing more is read
            // A frame that breaks the framing rules (masked otherwise than its sender must, a
            // control frame over 125 bytes or fragmented, a continuation with no message begun,
            // a new data frame inside a fragmented message, reserved bits or opcodes); nothing
            // more is read.
            ProtocolError,
        };
        Kind kind = Kind::Message;
        std::string payload;
        // A Message sent as text (its payload must then be UTF-8), not as binary.
        bool text = false;
    };

    // Room for received bytes kept once they are all read; past it the buffer is released.
    static constexpr std::size_t kKeptBufferBytes = 64 * 1024;

    // Control frames carry at most this much payload.
    static constexpr std::uint64_t kMaxControlPayload = 125;

    // Appends received bytes (ignored once TooLarge or ProtocolError was reported).
    void append(std::string_view bytes);
    // The next complete event, or nothing until more bytes arrive. Pongs are consumed
    // silently. Every frame from a client must be masked, and none from a server.
    std::optional<Event> next();
    // Bytes received and not yet consumed by a complete frame.
    std::size_t pendingBytes() const { return m_buffer.size() - m_offset; }
    // Memory held for the peer: unread frame bytes and an unfinished message.
    std::size_t bufferedBytes() const { return m_buffer.size() + m_message.size(); }
    // Once next() has nothing more: the bytes of the data message being received as far as
    // announced, its fragments so far and the frame under way (0 with none under way).
    std::uint64_t announcedMessageBytes() const;

    // One final (FIN) unmasked frame.
    static std::string encodeFrame(std::uint8_t opcode, std::string_view payload);
    static std::string encodeText(std::string_view text) { return encodeFrame(Text, text); }
    // Base64 of SHA-1 over the client's key followed by the fixed handshake GUID.
    static std::string acceptValue(std::string_view key);

private:
    Sender m_sender = Sender::client;
    std::string m_buffer;
    std::size_t m_offset = 0; // start of the first unconsumed frame in m_buffer
    std::string m_message; // fragments of an unfinished data message
    bool m_inMessage = false;
    bool m_messageIsText = false; // the opcode of the unfinished message's first frame
    std::optional<Event::Kind> m_failed; // TooLarge or ProtocolError, once reported
};

} // namespace quillpane
