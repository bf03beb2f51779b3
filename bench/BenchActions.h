#pragma once

// What the benchmarks that show cards with actions share: a runner that enables the buttons and
// runs nothing, and the JSON of a list of HTTP actions.

#include "ui/actions/ActionRunner.h"

#include <string>

namespace quillpane::bench {

// The buttons only need a runner to be enabled; nothing is pressed.
class IdleActionRunner : public ActionRunner
{
public:
    void run(const CardAction &, const ActionContext &, QObject *, std::function<void(ActionOutcome)>) override {}
    std::optional<URLOrigin> credentialsNeedingLeave(const CardAction &, const ActionContext &) const override
    {
        return std::nullopt;
    }
    void allowCredentials(const Uuid &, const URLOrigin &) override {}
};

inline std::string actionsJson(int count)
{
    std::string out = "[";
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ",";
        out += R"({"id":"a)" + std::to_string(i) + R"(","label":"Action )" + std::to_string(i) +
               R"(","icon":"arrow.clockwise","exec":{"type":"http","url":"https://example.test/run"}})";
    }
    return out + "]";
}

} // namespace quillpane::bench
