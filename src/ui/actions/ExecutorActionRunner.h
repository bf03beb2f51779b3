#pragma once

// The action views' runner on the program's action executor.

#include "ui/actions/ActionRunner.h"

namespace quillpane {

class ActionExecutor;

class ExecutorActionRunner : public ActionRunner
{
public:
    // The executor is borrowed and must outlive the runner.
    explicit ExecutorActionRunner(ActionExecutor &executor);

    void run(const CardAction &action, const ActionContext &context, QObject *receiver,
             std::function<void(ActionOutcome)> done) override;
    std::optional<URLOrigin> credentialsNeedingLeave(const CardAction &action,
                                                     const ActionContext &context) const override;
    void allowCredentials(const Uuid &cardId, const URLOrigin &origin) override;

private:
    ActionExecutor &m_executor;
};

} // namespace quillpane
