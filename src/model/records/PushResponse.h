#pragma once

// The reply a transport sends for one push: success names the card, failure gives a reason.

#include "model/JsonFwd.h"

#include <chrono>
#include <optional>
#include <string>

namespace quillpane {

struct PushResponse
{
    std::string status; // "ok" or "error"
    std::optional<std::string> card;
    std::optional<std::string> message;
    std::string timestamp; // "YYYY-MM-DDTHH:MM:SSZ", UTC
    // Not on the wire: refused because the card, or all cards, would keep more than they may
    // (HTTP answers it with 413).
    bool overBound = false;

    // The shapes transports build, stamped with the current clock. A success's message says
    // what the bounds left out of the push (PushCuts::note).
    static PushResponse success(std::string card, std::optional<std::string> message = std::nullopt);
    static PushResponse failure(std::string message);
    // A failure with overBound set.
    static PushResponse refused(std::string message);

    static PushResponse fromJson(const Json &value, const std::string &path = {});

    bool operator==(const PushResponse &) const = default;
};

Json toJson(const PushResponse &response);
void to_json(Json &out, const PushResponse &response);
void from_json(const Json &in, PushResponse &response);

} // namespace quillpane
