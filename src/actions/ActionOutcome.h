#pragma once

#include <optional>
#include <string>

namespace quillpane {

// What one run of a card action ends with: the text the button shows (absent: none) and
// whether the run failed. A run never throws; every failure arrives as one of these.
struct ActionOutcome
{
    std::optional<std::string> message;
    bool failed = false;

    bool succeeded() const { return !failed; }

    static ActionOutcome success(std::optional<std::string> message = std::nullopt)
    {
        return { std::move(message), false };
    }
    static ActionOutcome failure(std::string message) { return { std::move(message), true }; }

    bool operator==(const ActionOutcome &) const = default;
};

} // namespace quillpane
