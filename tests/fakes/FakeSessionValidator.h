#pragma once

#include "engine/SessionValidator.h"

#include <vector>

namespace quillpane {

// Holds each session check until the test answers it with answer().
class FakeSessionValidator : public SessionValidator
{
public:
    void validateSession(std::function<void(bool valid)> done) override
    {
        pending.push_back(std::move(done));
    }

    // Answers the oldest pending check.
    void answer(bool valid)
    {
        auto done = std::move(pending.front());
        pending.erase(pending.begin());
        done(valid);
    }

    std::vector<std::function<void(bool)>> pending;
};

} // namespace quillpane
