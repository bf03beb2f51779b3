#pragma once

// What a connection still has to send, in the order given. Each piece is taken whole (moved
// in, or shared with other connections) and sent from where the socket stopped taking it: a
// large answer that the socket takes a little at a time is never copied again, so sending n
// bytes costs O(n) however slowly the peer reads. A piece is let go as soon as it is sent.

#include "push/ResponseBody.h"

#include <sys/types.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <string>

namespace quillpane {

class OutgoingBytes
{
public:
    // As ::send: the bytes taken (at least one), or -1 with errno set.
    using Send = std::function<ssize_t(const char *data, std::size_t size)>;

    enum class Flush {
        drained, // everything was sent
        blocked, // the socket takes no more for now (EAGAIN)
        limited, // `limit` bytes were sent and more wait: go on on a later turn
        failed, // the peer is gone
    };

    void append(std::string bytes);
    void append(ResponseBody body);
    bool empty() const { return m_size == 0; }
    // The bytes not yet sent.
    std::size_t size() const { return m_size; }

    // Sends until all is sent, the socket would block, the peer is gone or `limit` bytes went.
    Flush flush(const Send &send, std::size_t limit);
    // What is not yet sent, in one piece, leaving this empty.
    std::string take();

private:
    std::deque<ResponseBody::Piece> m_pieces;
    std::size_t m_offset = 0; // sent of the first piece
    std::size_t m_size = 0;
};

} // namespace quillpane
