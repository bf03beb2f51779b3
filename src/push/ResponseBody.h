#pragma once

// An answer's body as pieces sent in order: text of its own, or a laid-out text that other
// answers share. A shared text never changes and is freed with its last holder, so many clients
// that asked for the same large answer hold one copy of it between them.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillpane {

class ResponseBody
{
public:
    using Shared = std::shared_ptr<const std::string>;

    struct Piece
    {
        std::string own;
        Shared shared; // when set, the piece's bytes; `own` is then empty

        std::string_view view() const { return shared ? std::string_view(*shared) : std::string_view(own); }
    };

    ResponseBody() = default;
    explicit ResponseBody(std::string text) { append(std::move(text)); }

    // Empty pieces are left out.
    void append(std::string text);
    void append(Shared text);

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::vector<Piece> &pieces() { return m_pieces; }
    const std::vector<Piece> &pieces() const { return m_pieces; }
    // Every piece in one text.
    std::string joined() const;

private:
    std::vector<Piece> m_pieces;
    std::size_t m_size = 0;
};

} // namespace quillpane
