/*
 * Queues pieces of bytes for one connection and writes them out through a caller-supplied send
 * function, remembering how far into the front piece the socket has taken. append grows the queue
 * and the byte count, flush sends from the front until a stop condition, and take hands back the
 * rest as one string. m_offset and m_size are kept in step with the queue by all three.
 */
#include "push/OutgoingBytes.h"

#include <algorithm>
#include <cerrno>
#include <utility>

namespace quillpane {

void OutgoingBytes::append(std::string bytes)
{
    // Empty strings are not queued.
    if (bytes.empty())
        return;
    m_size += bytes.size();
    m_pieces.push_back(ResponseBody::Piece { std::move(bytes), nullptr });
}

void OutgoingBytes::append(ResponseBody body)
{
    m_size += body.size();
    for (ResponseBody::Piece &piece : body.pieces())
        m_pieces.push_back(std::move(piece));
}

OutgoingBytes::Flush OutgoingBytes::flush(const Send &send, std::size_t limit)
{
    std::size_t sent = 0;
    while (!m_pieces.empty()) {
        // Checked before each send, so a limit of 0 returns limited at once whenever bytes wait.
        // For example, with limit 1000 and one 1500-byte piece, the first send asks for 1000; if
        // all are taken, the next turn returns limited with m_offset at 1000 and 500 bytes left.
        if (sent >= limit)
            return Flush::limited;
        const std::string_view piece = m_pieces.front().view();
        const std::size_t want = std::min(piece.size() - m_offset, limit - sent);
        const ssize_t n = send(piece.data() + m_offset, want);
        if (n < 0) {
            // An interrupted send is retried with the same piece and offset.
            if (errno == EINTR)
                continue;
            return errno == EAGAIN || errno == EWOULDBLOCK ? Flush::blocked : Flush::failed;
        }
        // Zero bytes taken is reported as blocked, not failed, and the queue is left as it was.
        if (n == 0)
            return Flush::blocked;
        const auto taken = static_cast<std::size_t>(n);
        sent += taken;
        m_size -= taken;
        m_offset += taken;
        // A piece is popped and the offset reset only once all of it is gone, so a partial send
        // resumes mid-piece on the next flush.
        if (m_offset == piece.size()) {
            m_pieces.pop_front();
            m_offset = 0;
        }
    }
    return Flush::drained;
}

std::string OutgoingBytes::take()
{
    std::string out;
    out.reserve(m_size);
    for (const ResponseBody::Piece &piece : m_pieces) {
        // Only the first piece can be partly sent, so the offset applies to it and is then zeroed
        // for every later piece.
        out.append(piece.view().substr(m_offset));
        m_offset = 0;
    }
    m_pieces.clear();
    m_size = 0;
    return out;
}

} // namespace quillpane
