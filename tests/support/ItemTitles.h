#pragma once

// The titles of a structured result's items, in order; none for any other result.

#include "model/CardData.h"
#include "model/CardFetchResult.h"

#include <string>
#include <vector>

namespace quillpane::test {

inline std::vector<std::string> titles(const CardFetchResult &result)
{
    std::vector<std::string> out;
    if (const auto *s = result.asStructured()) {
        for (const CardData &item : s->items)
            out.push_back(item.title);
    }
    return out;
}

} // namespace quillpane::test
