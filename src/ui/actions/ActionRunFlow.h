#pragma once

// One action's way from a press to its shown outcome: the confirmation and the form in the
// action's order, the run, and the outcome kept for its display time. The action button and
// the item overflow menu's capsule each drive one.

#include "model/CardData.h"
#include "model/records/CardConfig.h"
#include "platform/Scheduler.h"
#include "ui/actions/ActionButtonModel.h"
#include "ui/actions/ActionFormModel.h"
#include "ui/actions/ActionRunner.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <optional>

class QMessageBox;
class QWidget;

namespace quillpane {

class ActionFormSheet;
struct ActionConfirmation;

// What the action views run with. Without a runner no action can run (the buttons are
// disabled); without a scheduler outcomes stay until the next press and nothing animates.
struct ActionServices
{
    ActionRunner *runner = nullptr;
    Scheduler *scheduler = nullptr;
};

class ActionRunFlow : public QObject
{
    Q_OBJECT

public:
    // Dialogs open over `host`.
    ActionRunFlow(ActionServices services, QWidget *host);
    ~ActionRunFlow() override;

    void setAction(const CardAction &action) { m_action = action; }
    const CardAction &action() const { return m_action; }
    // What the run reads of the card: its configuration.
    void setCardConfig(const CardConfig &config) { m_cardConfig = config; }
    void setItem(std::optional<CardData> item) { m_item = std::move(item); }

    const ActionExecutionState &state() const { return m_state; }
    // False while a run is under way or a dialog is open, and without a runner.
    bool canStart() const;
    // A press: the first step of the action's way.
    void start();

    // The open confirmation or form, else nullptr.
    QMessageBox *confirmation() const;
    ActionFormSheet *form() const;

signals:
    void stateChanged();

private:
    ActionContext context() const;
    void next();
    void openConfirmation();
    void askLeaveForCredentials(const URLOrigin &origin);
    // A question over the host; `accepted` runs on its first button, the steps end on Cancel.
    void ask(const ActionConfirmation &confirmation, std::function<void()> accepted);
    void openForm();
    void closeForm();
    void execute();
    void finish(std::uint64_t run, const ActionOutcome &outcome);
    void setState(ActionExecutionState state);
    void cancelSteps();

    ActionServices m_services;
    QWidget *m_host;
    CardAction m_action;
    CardConfig m_cardConfig;
    std::optional<CardData> m_item;
    ActionExecutionState m_state;
    // The steps of the press under way and the values its form gave.
    std::vector<ActionStep> m_steps;
    std::size_t m_step = 0;
    ActionFormValues m_values;
    QPointer<QMessageBox> m_confirmation;
    QPointer<ActionFormSheet> m_form;
    // Runs started so far; only the latest one's outcome and return to idle show.
    std::uint64_t m_runCount = 0;
    Scheduler::TaskId m_resetTask = 0;
};

} // namespace quillpane
