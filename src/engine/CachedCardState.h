#pragma once

#include "model/CardFetchResult.h"
#include "model/JsonFwd.h"

#include <chrono>
#include <string>

namespace quillpane {

// The last successful result of one card and when it was recorded, as the state cache
// keeps it across restarts.
struct CachedCardState
{
    CardFetchResult result;
    std::chrono::system_clock::time_point timestamp;

    // {"result": <result>, "timestamp": "<ISO 8601 UTC, whole seconds>"}; both required.
    static CachedCardState fromJson(const Json &json, const std::string &path = {});
    Json toJson() const;
};

} // namespace quillpane
