#pragma once

// What the bounds (PushBounds.h) left out of one push. A push past them is still taken, so the
// answer to its client says what its card did not keep; else a client that pushed twenty
// thousand items would learn only from the card that it shows the first thousand.

#include <cstddef>
#include <optional>
#include <string>

namespace quillpane {

struct PushCuts
{
    // The items the push carried when the card keeps fewer (pushbounds::kMaxItems); 0 otherwise.
    std::size_t itemsSent = 0;
    // Texts cut to pushbounds::kMaxTextBytes.
    std::size_t texts = 0;
    // Pictures ("data:" texts) cut to pushbounds::kMaxPictureBytes: they no longer decode.
    std::size_t pictures = 0;

    // Counts one cut text: a picture or another.
    void countText(bool picture) { ++(picture ? pictures : texts); }
    PushCuts &operator+=(const PushCuts &other);
    bool operator==(const PushCuts &) const = default;

    // For the answer's message: "kept the first 1,000 of 20,000 items; cut 2 texts to 64 KiB".
    // None when nothing was cut.
    std::optional<std::string> note() const;
};

} // namespace quillpane
