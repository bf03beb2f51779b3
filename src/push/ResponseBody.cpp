/*
 * Keeps a running byte total as pieces are added, so joined() can reserve the whole text once and
 * then copy each piece in order.
 */
#include "push/ResponseBody.h"

#include <utility>

namespace quillpane {

void ResponseBody::append(std::string text)
{
    if (text.empty())
        return;
    m_size += text.size();
    m_pieces.push_back(Piece { std::move(text), nullptr });
}

void ResponseBody::append(Shared text)
{
    // A null shared text counts as empty and is skipped.
    if (!text || text->empty())
        return;
    m_size += text->size();
    m_pieces.push_back(Piece { std::string(), std::move(text) });
}

std::string ResponseBody::joined() const
{
    std::string out;
    out.reserve(m_size);
    for (const Piece &piece : m_pieces)
        out += piece.view();
    return out;
}

} // namespace quillpane
