/*
 * Builds the display-rules part of the card editor and keeps it in step with the owner's list: a
 * title line with a count badge and an add button, an empty-state line, a column of rule rows and
 * a priority note. Every change goes through edit(), whether it comes from the add button or from
 * a row's edit, remove or move action. edit() hands a mutation to the binding and then calls
 * refresh(). refresh() reads the whole list back from the binding and reconciles the row widgets
 * against it by rule id, so the widgets never hold the list themselves. The maximum given at
 * construction gates the add button and feeds the badge text.
 */
#include "ui/rules/DisplayRulesSection.h"

#include "ui/rules/DisplayRuleRowView.h"
#include "ui/rules/RuleEditorLogic.h"
#include "ui/style/CardColors.h"
#include "ui/widgets/FormLabels.h"
#include "ui/widgets/SettingsCardHeader.h"
#include "ui/widgets/SymbolView.h"
#include "ui/widgets/ToneLabel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillpane {

// The layout is built top to bottom in display order. The closing refresh() sets the badge, button
// state, visibility and rows from the binding's current list, so the binding's read must already
// work when the section is constructed.
DisplayRulesSection::DisplayRulesSection(Binding binding, bool isRemoteAPI, std::size_t maxRules, QWidget *parent)
    : QWidget(parent)
    , m_binding(std::move(binding))
    , m_remoteAPI(isRemoteAPI)
    , m_maxRules(maxRules)
{
    setObjectName(QStringLiteral("displayRules"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto *title = new QHBoxLayout;
    title->addWidget(new SettingsCardHeader(QStringLiteral("Display Rules"), this));
    title->addStretch(1);
    m_badge = new ToneLabel(QString(), systemColor(SystemColor::secondary), 10, QFont::Medium, this);
    m_badge->setObjectName(QStringLiteral("ruleCountBadge"));
    m_badge->setContentsMargins(6, 2, 6, 2);
    title->addWidget(m_badge);
    m_add = new QPushButton(this);
    m_add->setObjectName(QStringLiteral("addRuleButton"));
    m_add->setFlat(true);
    m_add->setAutoDefault(false);
    m_add->setAccessibleName(QStringLiteral("Add rule"));
    m_add->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;}"));
    auto *addRow = new QHBoxLayout(m_add);
    addRow->setContentsMargins(0, 0, 0, 0);
    addRow->setSpacing(4);
    // The label lives inside the button's own layout, so the button takes its size from it. It is
    // kept so refresh() can recolour it when adding becomes allowed or blocked.
    m_addLabel = std::make_unique<AddButtonLabel>(addButtonLabel(*addRow, QStringLiteral("Add"), 11, QFont::Medium));
    m_add->setMinimumSize(addRow->sizeHint());
    // The click goes through edit(), so the new rule's row appears through the same refresh() as
    // every other change. The cap is passed along to ruleEditor::addRule.
    connect(m_add, &QPushButton::clicked, this,
            [this] { edit([this](std::vector<DisplayRule> &rules) { ruleEditor::addRule(rules, m_maxRules); }); });
    title->addWidget(m_add);
    column->addLayout(title);

    m_empty = new QWidget(this);
    auto *empty = new QHBoxLayout(m_empty);
    empty->setContentsMargins(0, 8, 0, 8);
    empty->setSpacing(8);
    empty->addWidget(new SymbolView("arrow.triangle.branch", 12, systemColor(SystemColor::secondary), m_empty));
    auto *emptyText = new ToneLabel(
        QStringLiteral("No rules configured. Add a rule to conditionally transform displayed values."),
        systemColor(SystemColor::secondary), 12, QFont::Normal, m_empty);
    emptyText->setWordWrap(true);
    empty->addWidget(emptyText, 1);
    column->addWidget(m_empty);

    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setSpacing(10);
    column->addLayout(m_rowsLayout);

    m_note = new QWidget(this);
    auto *note = new QHBoxLayout(m_note);
    note->setContentsMargins(0, 4, 0, 0);
    note->setSpacing(6);
    note->addWidget(new SymbolView("info.circle", 11, systemColor(SystemColor::blue), m_note));
    note->addWidget(new ToneLabel(QStringLiteral("First matching rule wins. Use arrows to reorder priority."),
                                  systemColor(SystemColor::secondary), 10, QFont::Normal, m_note));
    note->addStretch(1);
    column->addWidget(m_note);
    refresh();
}

DisplayRulesSection::~DisplayRulesSection() = default;

void DisplayRulesSection::setRemoteAPI(bool isRemoteAPI)
{
    // An unchanged flag returns early, so no refresh is spent re-applying the same state to every
    // row.
    if (isRemoteAPI == m_remoteAPI)
        return;
    m_remoteAPI = isRemoteAPI;
    refresh();
}

void DisplayRulesSection::edit(const std::function<void(std::vector<DisplayRule> &)> &change)
{
    // refresh() runs after the binding's edit returns, so the rows show the list as the owner
    // stored it, not as the lambda left it.
    m_binding.edit(change);
    refresh();
}

void DisplayRulesSection::editRule(const Uuid &id, const std::function<void(DisplayRule &)> &change)
{
    // A rule that is gone takes no write.
    edit([&](std::vector<DisplayRule> &rules) {
        // `return change(rule)` leaves the loop at the first rule with the id, so when ids repeat
        // only the first copy is changed.
        for (DisplayRule &rule : rules)
            if (rule.id == id)
                return change(rule);
    });
}

void DisplayRulesSection::refresh()
{
    const std::vector<DisplayRule> rules = m_binding.read();
    m_badge->setText(QString::fromStdString(ruleEditor::countBadge(rules.size(), m_maxRules)));
    const bool canAdd = ruleEditor::canAddRule(rules, m_maxRules);
    m_add->setEnabled(canAdd);
    const QColor accent = palette().color(QPalette::Highlight);
    // When adding is allowed, the palette's highlight colour fills both values of the adaptive
    // colour. When it is blocked, the label uses the secondary system colour, matching the
    // disabled button.
    m_addLabel->setColor(canAdd ? AdaptiveColor { accent, accent } : systemColor(SystemColor::secondary));
    m_empty->setVisible(rules.empty());
    m_note->setVisible(!rules.empty());

    // kept collects the rows placed in this pass. m_rows is consumed as rows are reused, so
    // whatever is left in it afterwards belongs to rules no longer in the list.
    std::map<Uuid, DisplayRuleRowView *> kept;
    int position = 0;
    // For example, with old rows {A, B, C} and new list [C, A], the rows for C and A are taken out
    // of m_rows and inserted at positions 0 and 1. B's row stays in m_rows and is deleted below,
    // and kept becomes {A, C}.
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const DisplayRule &rule = rules[i];
        if (kept.count(rule.id))
            continue; // a repeated id shows once
        DisplayRuleRowView *row = nullptr;
        if (const auto it = m_rows.find(rule.id); it != m_rows.end()) {
            row = it->second;
            m_rows.erase(it);
        } else {
            // The actions capture the rule id, not its index, so a reused row's buttons keep
            // pointing at the same rule after it moves.
            const Uuid id = rule.id;
            DisplayRuleRowView::Actions actions;
            actions.edit = [this, id](const std::function<void(DisplayRule &)> &change) { editRule(id, change); };
            actions.remove = [this, id] { edit([id](std::vector<DisplayRule> &r) { ruleEditor::removeRule(r, id); }); };
            actions.move = [this, id](int step) {
                edit([id, step](std::vector<DisplayRule> &r) { ruleEditor::moveRule(r, id, step); });
            };
            row = new DisplayRuleRowView(rule, std::move(actions), this);
        }
        const ruleEditor::Arrows arrows = ruleEditor::arrows(rules, rule.id);
        // The number shown is i + 1, the rule's 1-based place in the full list. position counts
        // only placed rows, so a skipped duplicate leaves no gap in the layout.
        row->setRule(rule, static_cast<int>(i) + 1, arrows.up, arrows.down, m_remoteAPI);
        // Re-inserting moves the row without recreating it.
        m_rowsLayout->insertWidget(position++, row);
        row->show();
        kept.emplace(rule.id, row);
    }
    for (const auto &[id, row] : m_rows) {
        m_rowsLayout->removeWidget(row);
        // Hiding takes the row off screen at once, since deleteLater frees it only once control
        // returns to the event loop.
        row->hide();
        row->deleteLater(); // it may be inside its own delete button's click
    }
    // From here on, m_rows holds exactly the rows now in the layout, one per distinct id.
    m_rows = std::move(kept);
}

std::vector<DisplayRuleRowView *> DisplayRulesSection::rows() const
{
    // Walks the layout in order, so rows come out in displayed order. Layout items that are not
    // rule rows give a null cast and are skipped.
    std::vector<DisplayRuleRowView *> rows;
    for (int i = 0; i < m_rowsLayout->count(); ++i)
        if (auto *row = qobject_cast<DisplayRuleRowView *>(m_rowsLayout->itemAt(i)->widget()))
            rows.push_back(row);
    return rows;
}

} // namespace quillpane
