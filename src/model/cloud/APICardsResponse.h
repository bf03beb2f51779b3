#pragma once

#include "model/JsonFwd.h"
#include "model/cloud/APICard.h"

#include <string>
#include <vector>

namespace quillpane {

// A workspace's card list; one bad card fails the whole reply.
struct APICardsResponse
{
    std::vector<APICard> data;

    static APICardsResponse fromJson(const Json &value, const std::string &path = {});

    bool operator==(const APICardsResponse &) const = default;
};

} // namespace quillpane
