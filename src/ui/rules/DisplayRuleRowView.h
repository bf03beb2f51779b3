#pragma once

// One display rule: a header (reorder arrows, "Rule N", the enable switch, the expand chevron,
// delete) and, while expanded, its IF block (conditions and match mode) and THEN block
// (value, icon or emoji, colour, type). Every control writes the rule by id through the list;
// the row keeps only whether it is expanded. Condition rows are kept by condition id.

#include "model/records/DisplayRule.h"

#include <QWidget>

#include <functional>
#include <map>
#include <vector>

class QGraphicsOpacityEffect;
class QLineEdit;
class QVBoxLayout;

namespace quillpane {

class ConditionRowView;
class MenuPicker;
class PlainSymbolButton;
class SegmentedControl;
class SwitchToggle;
class SymbolView;
class ToneLabel;

class DisplayRuleRowView : public QWidget
{
    Q_OBJECT

public:
    using Edit = std::function<void(const std::function<void(DisplayRule &)> &change)>;
    struct Actions
    {
        Edit edit;
        std::function<void()> remove;
        std::function<void(int step)> move; // -1 up, +1 down
    };

    DisplayRuleRowView(const DisplayRule &rule, Actions actions, QWidget *parent = nullptr);

    // Shows the rule as rule number `index` (from 1) with the arrows that apply now.
    void setRule(const DisplayRule &rule, int index, bool canMoveUp, bool canMoveDown, bool isRemoteAPI);
    const DisplayRule &rule() const { return m_rule; }

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    // 1 while enabled, 0.6 while not.
    double drawnOpacity() const;

    ToneLabel *title() const { return m_title; }
    PlainSymbolButton *upButton() const { return m_up; }
    PlainSymbolButton *downButton() const { return m_down; }
    SwitchToggle *enabledSwitch() const { return m_enabled; }
    PlainSymbolButton *expandButton() const { return m_expand; }
    PlainSymbolButton *deleteButton() const { return m_delete; }
    QWidget *body() const { return m_body; }
    QWidget *addConditionButton() const { return m_addCondition; }
    QWidget *alwaysMatches() const { return m_always; }
    QWidget *matchRow() const { return m_matchRow; }
    SegmentedControl *matchMode() const { return m_mode; }
    std::vector<ConditionRowView *> conditionRows() const;
    QLineEdit *valueField() const { return m_valueField; }
    QLineEdit *iconField() const { return m_iconField; }
    SymbolView *iconPreview() const { return m_iconPreview; }
    QLineEdit *emojiField() const { return m_emojiField; }
    // The colour choices in order ("" first); checked = shown as chosen.
    const std::vector<QWidget *> &colorButtons() const { return m_colors; }
    MenuPicker *typePicker() const { return m_type; }
    QWidget *clearTypeButton() const { return m_clearType; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void buildHeader(QVBoxLayout &column);
    void buildBody(QVBoxLayout &column);
    void syncConditions(bool isRemoteAPI);
    void setHovering(bool hovering);

    DisplayRule m_rule;
    Actions m_actions;
    bool m_expanded = true;
    bool m_hovering = false;
    QGraphicsOpacityEffect *m_opacity;
    ToneLabel *m_title = nullptr;
    PlainSymbolButton *m_up = nullptr;
    PlainSymbolButton *m_down = nullptr;
    SwitchToggle *m_enabled = nullptr;
    PlainSymbolButton *m_expand = nullptr;
    PlainSymbolButton *m_delete = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_addCondition = nullptr;
    QWidget *m_always = nullptr;
    QWidget *m_matchRow = nullptr;
    SegmentedControl *m_mode = nullptr;
    QVBoxLayout *m_conditionsLayout = nullptr;
    std::map<Uuid, ConditionRowView *> m_conditionRows;
    QLineEdit *m_valueField = nullptr;
    QLineEdit *m_iconField = nullptr;
    SymbolView *m_iconPreview = nullptr;
    QLineEdit *m_emojiField = nullptr;
    std::vector<QWidget *> m_colors;
    MenuPicker *m_type = nullptr;
    QWidget *m_clearType = nullptr;
};

} // namespace quillpane
