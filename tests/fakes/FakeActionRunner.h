#pragma once

// Records the runs the action views ask for and finishes them when the test says so.

#include "ui/actions/ActionRunner.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace quillpane::test {

class FakeActionRunner : public ActionRunner
{
public:
    struct Run
    {
        CardAction action;
        ActionContext context;
        QPointer<QObject> receiver;
        std::function<void(ActionOutcome)> done;
    };

    void run(const CardAction &action, const ActionContext &context, QObject *receiver,
             std::function<void(ActionOutcome)> done) override
    {
        runs.push_back({ action, context, receiver, std::move(done) });
    }
    std::optional<URLOrigin> credentialsNeedingLeave(const CardAction &, const ActionContext &context) const override
    {
        if (!needsLeave || allowed.count({ context.cardId, *needsLeave }))
            return std::nullopt;
        return needsLeave;
    }
    void allowCredentials(const Uuid &cardId, const URLOrigin &origin) override { allowed.insert({ cardId, origin }); }

    // Finishes run `index` (as the executor does: not at all when its receiver is gone).
    void finish(std::size_t index, ActionOutcome outcome)
    {
        Run &run = runs.at(index);
        auto done = std::move(run.done);
        run.done = nullptr;
        if (done && run.receiver)
            done(std::move(outcome));
    }

    std::vector<Run> runs;
    // The origin every run would send the card's credentials to without leave, if any.
    std::optional<URLOrigin> needsLeave;
    std::set<std::pair<Uuid, URLOrigin>> allowed;
};

} // namespace quillpane::test
