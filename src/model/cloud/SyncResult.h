#pragma once

#include <optional>
#include <string>

namespace quillpane {

// The outcome of uploading one payload of a batch.
struct SyncResult
{
    std::string cardName;
    bool success = false;
    std::optional<std::string> cardId; // set on success
    std::optional<std::string> error; // the failure message

    bool operator==(const SyncResult &) const = default;
};

} // namespace quillpane
