/*
 * Drives one action from a press to its shown outcome. start() builds the action's step list, and
 * next() takes the steps one at a time: it opens a confirmation box, opens a form sheet, or runs
 * the action. Each dialog's accept path calls next() again and its cancel path clears the steps,
 * so at most one dialog is open and canStart() turns down a new press meanwhile. Before running,
 * the flow asks the user's leave if the runner says credentials would otherwise be sent. finish()
 * shows the outcome, and the scheduler returns the state to idle after its display time; a run
 * counter keeps a superseded run from touching the state.
 */
#include "ui/actions/ActionRunFlow.h"

#include "actions/ActionExecutor.h"
#include "ui/actions/ActionConfirmation.h"
#include "ui/actions/ActionFormSheet.h"
#include "ui/actions/ActionText.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace quillpane {

ActionRunFlow::ActionRunFlow(ActionServices services, QWidget *host)
    : QObject(host)
    , m_services(services)
    , m_host(host)
{
}

ActionRunFlow::~ActionRunFlow()
{
    // The pending return to idle captures this object, so it is cancelled before the flow goes
    // away; a task id only exists when a scheduler did.
    if (m_resetTask && m_services.scheduler)
        m_services.scheduler->cancel(m_resetTask);
    // The dialogs are parented to the host, not to the flow, so they would outlive it; the
    // QPointers are null for a dialog already gone, and deleting null does nothing.
    delete m_confirmation.data();
    delete m_form.data();
}

QMessageBox *ActionRunFlow::confirmation() const
{
    return m_confirmation;
}

ActionFormSheet *ActionRunFlow::form() const
{
    return m_form;
}

bool ActionRunFlow::canStart() const
{
    return m_services.runner && m_state.phase != ActionExecutionState::Phase::loading && !m_confirmation &&
           !m_form;
}

ActionContext ActionRunFlow::context() const
{
    return ActionContext::make(m_cardConfig, m_item, m_values);
}

void ActionRunFlow::start()
{
    if (!canStart())
        return;
    // Form values from an earlier press are cleared so they cannot reach this run's context.
    m_steps = actionSteps(m_action);
    m_step = 0;
    m_values.clear();
    next();
}

void ActionRunFlow::next()
{
    // An empty list (after cancelSteps) or one that is used up makes next() do nothing.
    if (m_step >= m_steps.size())
        return;
    // The index is advanced before the step runs, so a dialog that calls next() on accept moves on
    // to the following step.
    switch (m_steps[m_step++]) {
    case ActionStep::confirm:
        openConfirmation();
        break;
    case ActionStep::form:
        openForm();
        break;
    case ActionStep::run:
        execute();
        break;
    }
}

void ActionRunFlow::cancelSteps()
{
    m_steps.clear();
    m_step = 0;
    m_values.clear();
}

void ActionRunFlow::openConfirmation()
{
    // The context includes the values of a form taken earlier in the same press, so the
    // confirmation shows them substituted.
    const ActionContext input = context();
    std::optional<ScriptCommand> script;
    std::string title;
    if (isScriptAction(m_action)) {
        // The same resolution the executor runs: what the dialog shows is what runs.
        ScriptCommand::Resolution resolved = ScriptCommand::resolve(m_action.exec, input);
        // A command that cannot be resolved runs nothing: the run reports why.
        if (!resolved.command) {
            // The confirmation is skipped and the way goes on to the run, whose own resolution
            // fails and is reported as the outcome.
            next();
            return;
        }
        script = std::move(resolved.command);
        // A script action without its own confirm text is titled with its label.
        title = m_action.confirm ? input.substitute(*m_action.confirm) : m_action.label;
    } else {
        title = input.substitute(m_action.confirm.value_or(std::string {}));
    }
    std::optional<ActionRequestTarget> request;
    // A request target is worked out only for an action that is not a resolved script.
    if (!script)
        request = ActionExecutor::requestTarget(m_action.exec, input);
    ask(actionConfirmation(m_action, std::move(title), script, request), [this] { next(); });
}

void ActionRunFlow::askLeaveForCredentials(const URLOrigin &origin)
{
    const ActionContext input = context();
    // On accept, the card's credentials are allowed for that origin and execute() runs again,
    // asking the runner once more before anything is sent.
    ask(credentialConfirmation(m_action, m_cardConfig.name, ActionExecutor::requestTarget(m_action.exec, input)),
        [this, cardId = input.cardId, origin] {
            m_services.runner->allowCredentials(cardId, origin);
            execute();
        });
}

void ActionRunFlow::ask(const ActionConfirmation &confirmation, std::function<void()> accepted)
{
    // WA_DeleteOnClose makes the box delete itself once closed, and the QPointer m_confirmation
    // then reads null.
    auto *box = new QMessageBox(m_host);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(confirmation.destructive ? QMessageBox::Warning : QMessageBox::Question);
    box->setWindowTitle(actionText::plain(m_action.label));
    box->setTextFormat(Qt::PlainText);
    box->setText(actionText::plain(confirmation.title));
    if (!confirmation.details.empty()) {
        // The command is shown whole: what is shown is what runs.
        box->setInformativeText(QString::fromStdString(confirmation.details));
        // Qt's informative label is found by its object name so the details are plain text too; if
        // it is not found, the label keeps Qt's default format.
        if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
            label->setTextFormat(Qt::PlainText);
    }
    // buttonTitle doubles "&" so a label such as "A & B" shows its ampersand instead of a
    // mnemonic.
    QPushButton *accept = box->addButton(actionText::buttonTitle(confirmation.acceptLabel),
                                         confirmation.destructive ? QMessageBox::DestructiveRole
                                                                  : QMessageBox::AcceptRole);
    QPushButton *cancel = box->addButton(tr("Cancel"), QMessageBox::RejectRole);
    // Cancel is both default and escape button, so Return or Esc never accept by accident.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // finished fires on every close; only a click on the accept button counts as yes.
    // m_confirmation is cleared before the callback, so a next step that opens another dialog is
    // not blocked or overwritten.
    connect(box, &QMessageBox::finished, this, [this, box, accept, accepted = std::move(accepted)] {
        const bool yes = box->clickedButton() == accept;
        m_confirmation = nullptr;
        if (yes)
            accepted();
        else
            cancelSteps();
    });
    m_confirmation = box;
    // open() shows the box window-modal and returns at once; the flow continues in the finished
    // handler.
    box->open();
}

void ActionRunFlow::openForm()
{
    CardState card;
    card.id = m_cardConfig.id;
    card.config = m_cardConfig;
    auto *sheet = new ActionFormSheet(
        m_action, std::move(card), m_item,
        [this] {
            closeForm();
            cancelSteps();
        },
        [this](const ActionFormValues &values) {
            // The form is closed before next(), so m_form is null when the following step opens a
            // dialog or runs.
            closeForm();
            m_values = values;
            next();
        },
        m_host);
    m_form = sheet;
    sheet->open();
}

void ActionRunFlow::closeForm()
{
    // Deleted later: the sheet is still inside its own button's signal.
    if (ActionFormSheet *form = m_form) {
        // m_form is cleared first, so the flow already counts the form as closed while it waits to
        // be deleted.
        m_form = nullptr;
        form->hide();
        form->deleteLater();
    }
}

void ActionRunFlow::execute()
{
    // A new run drops the previous outcome's pending return to idle.
    if (m_resetTask && m_services.scheduler)
        m_services.scheduler->cancel(m_resetTask);
    m_resetTask = 0;
    const ActionContext input = context();
    // Nothing is sent before the user has said where the card's credentials may go.
    if (const std::optional<URLOrigin> origin = m_services.runner->credentialsNeedingLeave(m_action, input))
        return askLeaveForCredentials(*origin);
    // The run's number is captured so finish() can tell whether it is still the latest.
    const std::uint64_t run = ++m_runCount;
    // The run is the way's last step; the form values have already been read into input.
    cancelSteps();
    // Loading makes canStart() false until the outcome arrives.
    setState(ActionExecutionState::loading());
    m_services.runner->run(m_action, input, this, [this, run](const ActionOutcome &outcome) {
        finish(run, outcome);
    });
}

void ActionRunFlow::finish(std::uint64_t run, const ActionOutcome &outcome)
{
    // An outcome from an earlier run is dropped; for example, run 1's outcome arriving after run 2
    // has started.
    if (run != m_runCount)
        return;
    setState(outcome.failed ? ActionExecutionState::error(outcome.message)
                            : ActionExecutionState::success(outcome.message));
    // Without a scheduler the outcome stays until the next press.
    if (!m_services.scheduler)
        return;
    // How long the outcome shows is decided by displayTime for the new state.
    m_resetTask = m_services.scheduler->schedule(displayTime(m_state), [this, run] {
        // The id is cleared first, as the task has already fired.
        m_resetTask = 0;
        // Only this run's return to idle: a later run keeps its own phase.
        if (run == m_runCount && m_state.phase != ActionExecutionState::Phase::loading)
            setState(ActionExecutionState::idle());
    });
}

void ActionRunFlow::setState(ActionExecutionState state)
{
    // An equal state emits nothing, so views do not redraw for no change.
    if (state == m_state)
        return;
    m_state = std::move(state);
    emit stateChanged();
}

} // namespace quillpane
