#pragma once

// The modal form that collects an action's inputs: one labelled control per input, the
// submit button disabled while a required input is empty. Escape (and the close button and
// "Cancel") calls onCancel, Return (while submit is enabled) calls onSubmit with every value;
// the opener closes the sheet either way.

#include "model/CardData.h"
#include "model/CardState.h"
#include "model/records/CardAction.h"
#include "ui/actions/ActionFormModel.h"

#include <QDialog>

#include <functional>
#include <optional>

class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace quillpane {

class ActionFormSheet : public QDialog
{
    Q_OBJECT

public:
    ActionFormSheet(CardAction action, CardState cardState, std::optional<CardData> item,
                    std::function<void()> onCancel, std::function<void(const ActionFormValues &)> onSubmit,
                    QWidget *parent = nullptr);
    ~ActionFormSheet() override;

    const ActionFormModel &model() const { return m_model; }
    QPushButton *submitButton() const { return m_submit; }
    QPushButton *cancelButton() const { return m_cancel; }
    QToolButton *closeButton() const { return m_close; }
    // The control of an input (a QLineEdit, QPlainTextEdit, QComboBox, or the box holding the
    // radio buttons or checkboxes), or nullptr.
    QWidget *control(const std::string &inputId) const;

    // Escape and closing the window cancel; the sheet stays until the opener removes it.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    QWidget *buildControl(const ActionInput &input);
    void refreshControls();
    void updateSubmit();

    CardAction m_action;
    CardState m_cardState;
    std::optional<CardData> m_item;
    std::function<void()> m_onCancel;
    std::function<void(const ActionFormValues &)> m_onSubmit;
    ActionFormModel m_model;
    QVBoxLayout *m_inputsLayout = nullptr;
    QPushButton *m_submit = nullptr;
    QPushButton *m_cancel = nullptr;
    QToolButton *m_close = nullptr;
    std::map<std::string, QWidget *> m_controls;
    bool m_refreshing = false;
};

} // namespace quillpane
