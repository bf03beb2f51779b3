#pragma once

#include "model/JsonFwd.h"
#include "model/cloud/APICard.h"

#include <string>

namespace quillpane {

// The reply to a card upload: the card as stored.
struct APICardResponse
{
    APICard data;

    static APICardResponse fromJson(const Json &value, const std::string &path = {});

    bool operator==(const APICardResponse &) const = default;
};

} // namespace quillpane
