/*
 * Tests the display-rules editor. DisplayRulesSection reads and writes its list only through a
 * Binding of getter and mutator lambdas, here backed by RulesOwner, which counts writes. Cases
 * cover the limit badge and add button, moving a rule while keeping its row widget and collapsed
 * state, editing colour, enabled state, text fields and conditions in a row, and ConditionRowView
 * filtering its value only on user edits.
 */
#include "ui/rules/DisplayRulesSection.h"

#include "ui/rules/ConditionRowView.h"
#include "ui/rules/DisplayRuleRowView.h"
#include "ui/rules/RuleEditorLogic.h"
#include "ui/widgets/MenuPicker.h"
#include "ui/widgets/PlainSymbolButton.h"
#include "ui/widgets/SwitchToggle.h"
#include "ui/widgets/SymbolView.h"
#include "ui/widgets/ToneLabel.h"

#include "support/Artefacts.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace quillpane;
using quillpane::test::artefact;

namespace {

// The owner's list, as the card editor holds it.
struct RulesOwner
{
    std::vector<DisplayRule> rules;
    int writes = 0;

    // The getter returns a copy; the mutator changes the stored list in place and counts one write
    // per change.
    DisplayRulesSection::Binding binding()
    {
        return { [this] { return rules; },
                 [this](const std::function<void(std::vector<DisplayRule> &)> &change) {
                     change(rules);
                     ++writes;
                 } };
    }
};

} // namespace

TEST(DisplayRulesSectionTest, AddUpToTheLimitAndImportedListsAboveIt)
{
    RulesOwner owner;
    DisplayRulesSection section(owner.binding(), false, 10);
    section.resize(480, 600);
    section.show();
    EXPECT_EQ(section.countBadge()->text(), "0/10");
    EXPECT_TRUE(section.emptyState()->isVisible());
    EXPECT_FALSE(section.priorityNote()->isVisible());
    for (int i = 0; i < 10; ++i)
        section.addButton()->click();
    EXPECT_EQ(owner.rules.size(), 10u);
    EXPECT_EQ(section.countBadge()->text(), "10/10");
    EXPECT_FALSE(section.addButton()->isEnabled());
    EXPECT_TRUE(section.priorityNote()->isVisible());
    // Deleting index 3 renumbers by position, so the next row becomes "Rule 4".
    section.rows()[3]->deleteButton()->click();
    EXPECT_EQ(owner.rules.size(), 9u);
    EXPECT_TRUE(section.addButton()->isEnabled());
    EXPECT_EQ(section.rows()[3]->title()->text(), "Rule 4");

    RulesOwner imported;
    for (int i = 0; i < 12; ++i)
        imported.rules.push_back(ruleEditor::newRule());
    // An imported list above the limit shows all 12 rows with "12/10" and no add, rather than
    // being cut.
    DisplayRulesSection full(imported.binding(), false, 10);
    EXPECT_EQ(full.countBadge()->text(), "12/10");
    EXPECT_EQ(full.rows().size(), 12u);
    EXPECT_FALSE(full.addButton()->isEnabled());
}

TEST(DisplayRulesSectionTest, AMovedRuleKeepsItsRowAndItsCollapsedState)
{
    RulesOwner owner;
    for (int i = 0; i < 3; ++i)
        owner.rules.push_back(ruleEditor::newRule());
    const Uuid second = owner.rules[1].id;
    DisplayRulesSection section(owner.binding(), false, 10);
    section.show();
    const auto rows = section.rows();
    EXPECT_FALSE(rows[0]->upButton()->isEnabled());
    EXPECT_TRUE(rows[0]->downButton()->isEnabled());
    EXPECT_FALSE(rows[2]->downButton()->isEnabled());
    DisplayRuleRowView *moved = rows[1];
    // Collapses the row before moving it so the move can be seen to keep that state.
    moved->expandButton()->click();
    EXPECT_FALSE(moved->isExpanded());
    moved->upButton()->click();
    EXPECT_EQ(owner.rules[0].id, second);
    EXPECT_EQ(section.rows()[0], moved) << "the same widget";
    EXPECT_FALSE(moved->isExpanded());
    EXPECT_EQ(moved->title()->text(), "Rule 1");
    EXPECT_EQ(section.rows()[1]->title()->text(), "Rule 2");
    EXPECT_FALSE(moved->upButton()->isEnabled());

    // A single rule has neither arrow.
    RulesOwner single;
    single.rules.push_back(ruleEditor::newRule());
    DisplayRulesSection one(single.binding(), false, 10);
    EXPECT_FALSE(one.rows()[0]->upButton()->isEnabled());
    EXPECT_FALSE(one.rows()[0]->downButton()->isEnabled());
}

TEST(DisplayRulesSectionTest, RuleRowEditsTheRule)
{
    RulesOwner owner;
    owner.rules.push_back(ruleEditor::newRule());
    // Stored with a capital letter, so no swatch matches it; clicking swatch 1 writes lowercase
    // "red".
    owner.rules[0].action.overrideColor = "Red";
    DisplayRulesSection section(owner.binding(), false, 10);
    section.resize(520, 700);
    section.show();
    DisplayRuleRowView *row = section.rows()[0];
    EXPECT_TRUE(row->isExpanded());
    EXPECT_FALSE(row->matchRow()->isVisible());
    // A stored "Red" rings no swatch, and "None" is not chosen either.
    for (QWidget *button : row->colorButtons())
        EXPECT_FALSE(static_cast<QAbstractButton *>(button)->isChecked());
    static_cast<QAbstractButton *>(row->colorButtons()[1])->click();
    EXPECT_EQ(owner.rules[0].action.overrideColor, std::optional<std::string>("red"));
    EXPECT_TRUE(static_cast<QAbstractButton *>(row->colorButtons()[1])->isChecked());

    // Off: drawn at 60 %, still editable.
    row->enabledSwitch()->click();
    EXPECT_FALSE(owner.rules[0].enabled);
    EXPECT_DOUBLE_EQ(row->drawnOpacity(), 0.6);
    section.grab().save(artefact("display_rules_section.png"));

    // Text fields: empty stores absent, a space is kept.
    QTest::keyClicks(row->valueField(), " ");
    EXPECT_EQ(owner.rules[0].action.overrideValue, std::optional<std::string>(" "));
    QTest::keyClick(row->valueField(), Qt::Key_Backspace);
    EXPECT_FALSE(owner.rules[0].action.overrideValue);
    EXPECT_EQ(row->iconField()->placeholderText(), "Symbol");
    QTest::keyClicks(row->iconField(), "star");
    EXPECT_TRUE(row->iconPreview()->isVisible());

    // Conditions: up to five; the match row from two on; the mode kept when hidden.
    for (int i = 0; i < 6; ++i)
        if (row->addConditionButton()->isVisible())
            static_cast<QPushButton *>(row->addConditionButton())->click();
    EXPECT_EQ(owner.rules[0].conditions.size(), 5u);
    EXPECT_FALSE(row->addConditionButton()->isVisible());
    EXPECT_TRUE(row->matchRow()->isVisible());
    while (row->conditionRows().size() > 0) {
        row->conditionRows().back()->deleteButton()->click();
        // Flushes deferred deletes so a removed row is gone before the size is checked again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(owner.rules[0].conditions.empty());
    EXPECT_TRUE(row->alwaysMatches()->isVisible());
}

TEST(ConditionRowTest, TheFilterRunsOnEditsOnlyAndStoredSourcesStayShown)
{
    SingleCondition stored = ruleEditor::newCondition();
    stored.op = ConditionOperator::greaterThan;
    stored.value = "error"; // kept by an operator change
    stored.source = ConditionSource::httpStatus;
    int writes = 0;
    ConditionRowView *rowPtr = nullptr;
    // The callback reads rowPtr, which is set only after construction, so building the row must
    // not write; writes staying 0 checks this.
    ConditionRowView row(stored, false, [&](const std::function<void(SingleCondition &)> &change) {
        SingleCondition next = rowPtr->condition();
        change(next);
        ++writes;
        rowPtr->setCondition(next, false);
    }, {});
    rowPtr = &row;
    row.show();
    EXPECT_EQ(row.valueField()->text(), "error") << "building the row filters nothing";
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(row.sourcePicker()->shownLabel(), "HTTP Status") << "a stored source outside the menu";
    EXPECT_EQ(row.deleteButton(), nullptr);
    EXPECT_FALSE(row.caseBox()->isVisible());
    EXPECT_EQ(row.valueField()->placeholderText(), "Number");

    // With the cursor at the end, typing "5" gives "error5", which the first edit filters down to
    // "5".
    row.valueField()->end(false);
    QTest::keyClicks(row.valueField(), "5");
    EXPECT_EQ(row.condition().value, "5") << "the first edit removes every letter";
    EXPECT_EQ(row.valueField()->text(), "5");

    SingleCondition empty = ruleEditor::newCondition();
    empty.op = ConditionOperator::isEmpty;
    empty.value = "kept";
    // isEmpty hides the value field but leaves the stored value untouched.
    row.setCondition(empty, true);
    EXPECT_FALSE(row.valueField()->isVisible());
    EXPECT_EQ(row.condition().value, "kept");
}
