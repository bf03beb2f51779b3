#include "push/WebSocketCodec.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <cstring>

namespace quillpane {

namespace {
constexpr std::string_view kHandshakeGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

std::uint64_t readBigEndian(const std::string &bytes, std::size_t at, int count)
{
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}
// XORs the payload with the 4-byte masking key, eight bytes at a time (messages run to
// megabytes, and this runs on the server's thread).
void unmask(std::string &payload, std::string_view key)
{
    char pattern[8];
    for (std::size_t i = 0; i < sizeof pattern; ++i)
        pattern[i] = key[i % 4];
    std::uint64_t wide = 0;
    std::memcpy(&wide, pattern, sizeof wide);
    std::size_t i = 0;
    for (; i + sizeof wide <= payload.size(); i += sizeof wide) {
        std::uint64_t word = 0;
        std::memcpy(&word, payload.data() + i, sizeof word);
        word ^= wide;
        std::memcpy(payload.data() + i, &word, sizeof word);
    }
    for (; i < payload.size(); ++i)
        payload[i] = static_cast<char>(payload[i] ^ key[i % 4]);
}
} // namespace

void WebSocketCodec::append(std::string_view bytes)
{
    if (m_failed)
        return;
    // Drop consumed frames before the buffer grows, so many small frames stay linear.
    if (m_offset > 0 && m_offset * 2 >= m_buffer.size()) {
        m_buffer.erase(0, m_offset);
        m_offset = 0;
    }
    m_buffer.append(bytes);
}

std::optional<WebSocketCodec::Event> WebSocketCodec::next()
{
    // Nothing after a fatal frame is read: its bytes are dropped at once.
    const auto failWith = [this](Event::Kind kind) {
        m_failed = kind;
        m_buffer.clear();
        m_buffer.shrink_to_fit();
        m_message.clear();
        m_message.shrink_to_fit();
        m_offset = 0;
        return Event { kind, {} };
    };
    for (;;) {
        if (m_failed)
            return Event { *m_failed, {} };
        const std::size_t available = m_buffer.size() - m_offset;
        if (available < 2)
            return std::nullopt;
        const auto b0 = static_cast<unsigned char>(m_buffer[m_offset]);
        const auto b1 = static_cast<unsigned char>(m_buffer[m_offset + 1]);
        const bool fin = (b0 & 0x80) != 0;
        const bool reservedBits = (b0 & 0x70) != 0; // no extension was negotiated
        const std::uint8_t opcode = b0 & 0x0F;
        const bool masked = (b1 & 0x80) != 0;
        const unsigned code = b1 & 0x7F;
        const bool control = opcode >= Close;

        // Decided from the first two bytes, before any payload is waited for.
        const bool knownOpcode = opcode <= Binary || (opcode >= Close && opcode <= Pong);
        // A client masks every frame and a server none; anything else is no peer of the protocol.
        if (reservedBits || !knownOpcode || masked != (m_sender == Sender::client))
            return failWith(Event::Kind::ProtocolError);
        if (control && (!fin || code > kMaxControlPayload))
            return failWith(Event::Kind::ProtocolError);
        if (!control && (opcode == Continuation) != m_inMessage)
            return failWith(Event::Kind::ProtocolError);

        std::size_t header = 2;
        std::uint64_t length = code;
        if (code == 126) {
            if (available < 4)
                return std::nullopt;
            length = readBigEndian(m_buffer, m_offset + 2, 2);
            header = 4;
        } else if (code == 127) {
            if (available < 10)
                return std::nullopt;
            length = readBigEndian(m_buffer, m_offset + 2, 8);
            header = 10;
        }
        // Refuse before buffering: a peer announcing a huge frame never gets it held.
        const bool continues = opcode == Continuation;
        if (length > kMaxMessageBytes || (continues && m_message.size() + length > kMaxMessageBytes))
            return failWith(Event::Kind::TooLarge);
        const std::size_t keyAt = m_offset + header;
        if (masked)
            header += 4;
        if (available < header + length) {
            // Room for the whole frame at once (its length is bounded above).
            m_buffer.reserve(m_offset + header + static_cast<std::size_t>(length));
            return std::nullopt;
        }

        std::string payload = m_buffer.substr(m_offset + header, static_cast<std::size_t>(length));
        if (masked)
            unmask(payload, std::string_view(m_buffer).substr(keyAt, 4));
        m_offset += header + static_cast<std::size_t>(length);
        if (m_offset == m_buffer.size()) {
            // A large message's room goes back with it; a small one's is kept for the next.
            if (m_buffer.capacity() > kKeptBufferBytes)
                std::string().swap(m_buffer);
            else
                m_buffer.clear();
            m_offset = 0;
        }

        if (control) {
            // Control frames may arrive between the fragments of a message.
            if (opcode == Close)
                return Event { Event::Kind::Close, std::move(payload) };
            if (opcode == Ping)
                return Event { Event::Kind::Ping, std::move(payload) };
            continue; // pongs carry nothing for us
        }
        if (continues) {
            m_message += payload;
        } else {
            m_message = std::move(payload);
            m_messageIsText = opcode == Text;
        }
        if (!fin) {
            m_inMessage = true;
            continue;
        }
        m_inMessage = false;
        Event event { Event::Kind::Message, std::move(m_message), m_messageIsText };
        m_message.clear();
        return event;
    }
}

std::uint64_t WebSocketCodec::announcedMessageBytes() const
{
    std::uint64_t bytes = m_message.size();
    const std::size_t available = m_buffer.size() - m_offset;
    if (m_failed || available < 2)
        return bytes;
    const auto b0 = static_cast<unsigned char>(m_buffer[m_offset]);
    if ((b0 & 0x0F) >= Close)
        return bytes; // a control frame is no part of a message
    const unsigned code = static_cast<unsigned char>(m_buffer[m_offset + 1]) & 0x7F;
    if (code == 126)
        return available < 4 ? bytes : bytes + readBigEndian(m_buffer, m_offset + 2, 2);
    if (code == 127)
        return available < 10 ? bytes : bytes + readBigEndian(m_buffer, m_offset + 2, 8);
    return bytes + code;
}

std::string WebSocketCodec::encodeFrame(std::uint8_t opcode, std::string_view payload)
{
    std::string frame;
    frame.reserve(payload.size() + 10);
    frame.push_back(static_cast<char>(0x80 | (opcode & 0x0F)));
    const std::uint64_t length = payload.size();
    if (length <= 125) {
        frame.push_back(static_cast<char>(length));
    } else if (length <= 0xFFFF) {
        frame.push_back(static_cast<char>(126));
        frame.push_back(static_cast<char>((length >> 8) & 0xFF));
        frame.push_back(static_cast<char>(length & 0xFF));
    } else {
        frame.push_back(static_cast<char>(127));
        for (int shift = 56; shift >= 0; shift -= 8)
            frame.push_back(static_cast<char>((length >> shift) & 0xFF));
    }
    frame.append(payload);
    return frame;
}

std::string WebSocketCodec::acceptValue(std::string_view key)
{
    QByteArray input(key.data(), static_cast<qsizetype>(key.size()));
    input.append(kHandshakeGuid.data(), static_cast<qsizetype>(kHandshakeGuid.size()));
    return QCryptographicHash::hash(input, QCryptographicHash::Sha1).toBase64().toStdString();
}

} // namespace quillpane
