#pragma once

// The upload form of one card definition, as a card upload sends it to a cloud workspace.

#include <cstdint>
#include <optional>
#include <string>

namespace quillpane {

struct CardSyncPayload
{
    std::string name;
    std::string source; // "push", "remote", "fileWatch" or "script"
    std::optional<std::string> url;
    std::optional<std::int64_t> refreshInterval; // whole seconds
    std::optional<std::string> identifier; // the card's id in the cloud
    std::optional<std::string> authType;

    bool operator==(const CardSyncPayload &) const = default;
};

// Lower-cased (locale-free), split at everything that is not a letter, mark or number of any
// script, empty pieces dropped, joined with "-": "CPU -- Load (%)" gives "cpu-load".
std::string makeSlug(const std::string &text);

} // namespace quillpane
