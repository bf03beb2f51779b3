#pragma once

// One condition of a display rule in one row: source, operator, the value (with the
// operator's prompt and hint), "Aa" for the text operators, and a delete button. It reads and
// writes its condition by id through the rule row; it keeps nothing of its own.

#include "model/records/SingleCondition.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QLineEdit;

namespace quillpane {

class MenuPicker;
class PlainSymbolButton;
class ToneLabel;

class ConditionRowView : public QWidget
{
    Q_OBJECT

public:
    using Edit = std::function<void(const std::function<void(SingleCondition &)> &change)>;

    // `onDelete` empty: no delete button.
    ConditionRowView(const SingleCondition &condition, bool isRemoteAPI, Edit edit, std::function<void()> onDelete,
                     QWidget *parent = nullptr);

    // Shows the condition; never writes it (so a stored value is never filtered here).
    void setCondition(const SingleCondition &condition, bool isRemoteAPI);
    const SingleCondition &condition() const { return m_condition; }

    MenuPicker *sourcePicker() const { return m_source; }
    MenuPicker *operatorPicker() const { return m_operator; }
    QLineEdit *valueField() const { return m_value; }
    ToneLabel *hintLabel() const { return m_hint; }
    QCheckBox *caseBox() const { return m_case; }
    PlainSymbolButton *deleteButton() const { return m_delete; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SingleCondition m_condition;
    Edit m_edit;
    MenuPicker *m_source;
    MenuPicker *m_operator;
    QWidget *m_valueColumn;
    QLineEdit *m_value;
    ToneLabel *m_hint;
    QCheckBox *m_case;
    PlainSymbolButton *m_delete = nullptr;
};

} // namespace quillpane
