#pragma once

// A push's text (a push body, a WebSocket message, a dropped file, an MCP call) read with the
// bounds of model/PushBounds.h: what a card would not keep is left out as the text is read, so
// a large text takes no more memory than what is kept. Only the push is touched: around it (an
// MCP call's id and method) nothing is changed.
//
// Leaving out is no excuse for letting a fault through: a fault anywhere fails the whole push.
// Each element a bound leaves out of a list (items, actions, rules, sparkline points) is read
// as its road reads it, one at a time, and let go; the first one the road refuses is kept in
// the list instead, so that the road's own decoding refuses the push with it. Its place in the
// text is kept too, for the error message (inText).

#include "model/Json.h"
#include "model/PushCuts.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillpane {

class PushText
{
public:
    // How a road reads the push its text carries.
    struct Reading
    {
        // The keys that lead to the push in a document that carries one inside ({"params",
        // "arguments"} for an MCP call); empty: the document is the push.
        std::vector<std::string> at;
        // Whether the road takes an item; none: as PushItem reads one.
        std::function<bool(const Json &)> takesItem;
        // Whether the road takes an element of a value's list; none: any JSON value.
        std::function<bool(const Json &)> takesValueElement;
    };

    // Texts up to this size are read whole: their tree is small anyway, and the card store
    // applies the bounds to what is decoded from them.
    static constexpr std::size_t kWholeTextBytes = 16 * 1024;

    // Throws DecodeError as json::parse does.
    static PushText read(std::string_view text, const Reading &reading = {});

    const Json &json() const { return m_json; }
    // What the bounds left out of the push as it was read (nothing for a text read whole).
    const PushCuts &cuts() const { return m_cuts; }

    // `error` with its path as the text has it: an element kept past a bound after the first
    // ones stands at another index in json() than in the text.
    DecodeError inText(const DecodeError &error) const;

    // decode(json()), a DecodeError it throws placed as the text has it.
    template<typename Decode> decltype(auto) decode(Decode &&decode) const
    {
        try {
            return std::forward<Decode>(decode)(m_json);
        } catch (const DecodeError &e) {
            throw inText(e);
        }
    }

private:
    Json m_json;
    // Path in json() -> path in the text, for each element kept past a bound.
    std::vector<std::pair<std::string, std::string>> m_moved;
    PushCuts m_cuts;

    friend class PushTextFilter;
};

} // namespace quillpane
