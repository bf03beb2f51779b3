/*
 * Shows and edits one DisplayRule as a collapsible row. The constructor builds the header and body
 * widgets once. setRule pushes a stored rule into every control, and each control writes back only
 * by passing a change lambda to m_actions.edit, so the shown state changes when the owner calls
 * setRule again. Condition rows are matched to conditions by id in syncConditions: existing rows
 * are reused, new ones are created and leftover ones are removed. The state kept locally is
 * expansion and hover; a graphics opacity effect dims a disabled rule together with all of its
 * children.
 */
#include "ui/rules/DisplayRuleRowView.h"

#include "ui/rules/ConditionRowView.h"
#include "ui/rules/RuleEditorLogic.h"
#include "ui/style/CardColors.h"
#include "ui/style/TextStyle.h"
#include "ui/widgets/ChromeDivider.h"
#include "ui/widgets/FormLabels.h"
#include "ui/widgets/MenuPicker.h"
#include "ui/widgets/PlainSymbolButton.h"
#include "ui/widgets/SegmentedControl.h"
#include "ui/widgets/SwitchToggle.h"
#include "ui/widgets/SymbolView.h"
#include "ui/widgets/ToneLabel.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillpane {

namespace {

// A colour choice: the "None" chip for "", a 16-point circle for a name. Checked = chosen.
class ColorChoiceButton : public QAbstractButton
{
    Q_OBJECT

public:
    // An empty name is the "None" choice; its tooltip says so, and any other name is shown as its
    // own tooltip.
    ColorChoiceButton(std::string name, QWidget *parent)
        : QAbstractButton(parent)
        , m_name(std::move(name))
    {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setToolTip(m_name.empty() ? QStringLiteral("None") : QString::fromStdString(m_name));
        setFont(scaledFont(9, QFont::Medium));
    }

    QSize sizeHint() const override
    {
        // A named choice is a fixed 20×20 square holding the 16-pixel circle drawn at offset 2;
        // the "None" chip sizes to its text plus 12 pixels across and 6 pixels down.
        if (!m_name.empty())
            return { 20, 20 };
        return { fontMetrics().horizontalAdvance(QStringLiteral("None")) + 12, fontMetrics().height() + 6 };
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The "None" chip is filled with the highlight colour and drawn with white text when
        // chosen; otherwise it has no fill and uses the secondary colour for its text.
        if (m_name.empty()) {
            const QColor accent = palette().color(QPalette::Highlight);
            painter.setPen(Qt::NoPen);
            painter.setBrush(isChecked() ? accent : QColor(Qt::transparent));
            painter.drawRoundedRect(QRectF(rect()), 4, 4);
            painter.setPen(isChecked() ? QColor(Qt::white) : resolvedColor(systemColor(SystemColor::secondary), *this));
            painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("None"));
            return;
        }
        const QRectF circle(2, 2, 16, 16);
        painter.setPen(Qt::NoPen);
        // The circle's colour comes from mapping the stored name to a system colour and resolving
        // it for this widget.
        painter.setBrush(resolvedColor(systemColor(colorFromName(m_name)), *this));
        painter.drawEllipse(circle);
        if (isChecked()) {
            painter.setPen(QPen(resolvedColor(systemColor(SystemColor::primary), *this), 2));
            painter.setBrush(Qt::NoBrush);
            // The chosen ring sits one pixel outside the 16-pixel circle (18 pixels across), which
            // still fits in the 20-pixel square.
            painter.drawEllipse(circle.adjusted(-1, -1, 1, 1));
        }
    }

    // The stored rule decides the check, never a click.
    void nextCheckState() override { }

private:
    std::string m_name;
};

// Builds one THEN-block text field with a placeholder and the shared 11-point font.
QLineEdit *overrideField(const QString &placeholder, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    field->setFont(scaledFont(11, QFont::Normal));
    return field;
}

// An absent value shows as empty text. As in the condition row, the text is set only when it
// differs, so the echo of a user's edit does not move the cursor.
void showText(QLineEdit *field, const std::optional<std::string> &value)
{
    const QString text = QString::fromStdString(value.value_or(std::string()));
    if (field->text() != text)
        field->setText(text);
}

ToneLabel *lineLabel(const QString &text, QWidget *parent)
{
    auto *label = new ToneLabel(text, systemColor(SystemColor::secondary), 10, QFont::Medium, parent);
    // The fixed 45-pixel, right-aligned label lines up the THEN rows into one column of fields.
    label->setFixedWidth(45);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// The menu order of the type choices; "Auto" carries no type, meaning no override.
const std::vector<std::pair<QString, std::optional<CardValueType>>> &typeChoices()
{
    static const std::vector<std::pair<QString, std::optional<CardValueType>>> choices {
        { QStringLiteral("Auto"), std::nullopt },
        { QStringLiteral("Text"), CardValueType::text },
        { QStringLiteral("Number"), CardValueType::number },
        { QStringLiteral("Progress"), CardValueType::progress },
        { QStringLiteral("Status"), CardValueType::status },
        { QStringLiteral("Array"), CardValueType::array },
    };
    return choices;
}

int typeKey(const std::optional<CardValueType> &type)
{
    // Auto (no value) maps to -1 and each type maps to its enumerator's integer. The menu entries
    // and the activated handler both use this function, so the key maps back to the same choice.
    return type ? static_cast<int>(*type) : -1;
}

} // namespace

DisplayRuleRowView::DisplayRuleRowView(const DisplayRule &rule, Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_rule(rule)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("displayRuleRow"));
    // Requests hover handling for the widget; the hover tint and delete-icon emphasis themselves
    // are driven by enterEvent and leaveEvent.
    setAttribute(Qt::WA_Hover);
    // The effect fades the whole row, children included; setRule sets it to 1.0 for enabled rules
    // and 0.6 for disabled ones.
    m_opacity = new QGraphicsOpacityEffect(this);
    m_opacity->setOpacity(1.0);
    setGraphicsEffect(m_opacity);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildHeader(*column);
    buildBody(*column);
}

void DisplayRuleRowView::buildHeader(QVBoxLayout &column)
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    auto *arrows = new QVBoxLayout;
    arrows->setSpacing(2);
    m_up = new PlainSymbolButton("chevron.up", 8, systemColor(SystemColor::secondary), header);
    m_up->setToolTip(QStringLiteral("Move up"));
    m_down = new PlainSymbolButton("chevron.down", 8, systemColor(SystemColor::secondary), header);
    m_down->setToolTip(QStringLiteral("Move down"));
    // The arrows only report a step of -1 or +1; the owner reorders the rules and calls setRule
    // with new arrow states.
    connect(m_up, &QAbstractButton::clicked, this, [this] { m_actions.move(-1); });
    connect(m_down, &QAbstractButton::clicked, this, [this] { m_actions.move(+1); });
    arrows->addWidget(m_up);
    arrows->addWidget(m_down);
    row->addLayout(arrows);
    m_title = new ToneLabel(QString(), systemColor(SystemColor::primary), 11, QFont::DemiBold, header);
    row->addWidget(m_title);
    m_enabled = new SwitchToggle(QStringLiteral("Enabled"), header);
    connect(m_enabled, &QAbstractButton::clicked, this,
            [this](bool on) { m_actions.edit([on](DisplayRule &r) { r.enabled = on; }); });
    row->addWidget(m_enabled);
    row->addStretch(1);
    m_expand = new PlainSymbolButton("chevron.down", 10, systemColor(SystemColor::secondary), header);
    m_expand->setToolTip(QStringLiteral("Collapse"));
    // Expansion is local to the row and never written into the rule.
    connect(m_expand, &QAbstractButton::clicked, this, [this] { setExpanded(!m_expanded); });
    row->addWidget(m_expand);
    m_delete = closeButtonIcon(16, QStringLiteral("Delete rule"), header);
    m_delete->setSymbolOpacity(0.5);
    connect(m_delete, &QAbstractButton::clicked, this, [this] { m_actions.remove(); });
    row->addWidget(m_delete);
    column.addWidget(header);
}

void DisplayRuleRowView::buildBody(QVBoxLayout &column)
{
    m_body = new QWidget(this);
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(12, 12, 12, 12);
    body->setSpacing(12);

    auto *ifBlock = new QVBoxLayout;
    ifBlock->setSpacing(8);
    auto *ifRow = new QHBoxLayout;
    ifRow->addWidget(new ToneLabel(QStringLiteral("IF"), systemColor(SystemColor::orange), 11, QFont::Bold, m_body));
    ifRow->addStretch(1);
    auto *add = new QPushButton(m_body);
    add->setFlat(true);
    add->setAutoDefault(false);
    add->setObjectName(QStringLiteral("addConditionButton"));
    // The stylesheet strips the button's frame and background, so only the label layout placed
    // inside it shows.
    add->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;}"));
    auto *addRow = new QHBoxLayout(add);
    addRow->setContentsMargins(0, 0, 0, 0);
    addRow->setSpacing(2);
    addButtonLabel(*addRow, QStringLiteral("Condition"), 10, QFont::Medium)
        .setColor({ palette().color(QPalette::Highlight), palette().color(QPalette::Highlight) });
    // The button has no text of its own, so its minimum size is taken from the label layout inside
    // it.
    add->setMinimumSize(addRow->sizeHint());
    add->setAccessibleName(QStringLiteral("Add condition"));
    connect(add, &QPushButton::clicked, this,
            [this] { m_actions.edit([](DisplayRule &r) { ruleEditor::addCondition(r); }); });
    m_addCondition = add;
    ifRow->addWidget(add);
    ifBlock->addLayout(ifRow);

    m_always = new QWidget(m_body);
    auto *always = new QHBoxLayout(m_always);
    always->setContentsMargins(0, 4, 0, 4);
    always->setSpacing(6);
    always->addWidget(new SymbolView("checkmark.circle", 10, systemColor(SystemColor::green), m_always));
    always->addWidget(new ToneLabel(QStringLiteral("Always matches (no conditions)"),
                                    systemColor(SystemColor::secondary), 11, QFont::Normal, m_always));
    always->addStretch(1);
    ifBlock->addWidget(m_always);

    m_matchRow = new QWidget(m_body);
    auto *match = new QHBoxLayout(m_matchRow);
    match->setContentsMargins(0, 0, 0, 4);
    match->setSpacing(8);
    match->addWidget(
        new ToneLabel(QStringLiteral("Match:"), systemColor(SystemColor::secondary), 10, QFont::Medium, m_matchRow));
    m_mode = new SegmentedControl({ QStringLiteral("All (AND)"), QStringLiteral("Any (OR)") }, m_matchRow);
    m_mode->setFixedWidth(150);
    connect(m_mode, &SegmentedControl::activated, this, [this](int index) {
        // Segment 1 means any, and every other index means all, matching the order of the two
        // segment labels.
        const ConditionMode mode = index == 1 ? ConditionMode::any : ConditionMode::all;
        m_actions.edit([mode](DisplayRule &r) { r.conditionMode = mode; });
    });
    match->addWidget(m_mode);
    match->addStretch(1);
    ifBlock->addWidget(m_matchRow);
    m_conditionsLayout = new QVBoxLayout;
    m_conditionsLayout->setSpacing(8);
    ifBlock->addLayout(m_conditionsLayout);
    body->addLayout(ifBlock);

    body->addWidget(new ChromeDivider(m_body));

    auto *thenBlock = new QVBoxLayout;
    thenBlock->setSpacing(8);
    thenBlock->addWidget(new ToneLabel(QStringLiteral("THEN"), systemColor(SystemColor::green), 11, QFont::Bold, m_body));
    // Each call appends a labelled row to the THEN block and returns it so the caller can add that
    // line's controls.
    const auto line = [&](const QString &label) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(lineLabel(label, m_body));
        thenBlock->addLayout(row);
        return row;
    };
    QHBoxLayout *valueLine = line(QStringLiteral("Value:"));
    m_valueField = overrideField(QStringLiteral("Override displayed value"), m_body);
    valueLine->addWidget(m_valueField, 1);
    connect(m_valueField, &QLineEdit::textEdited, this, [this](const QString &text) {
        // The typed text goes through ruleEditor::fieldValue before it becomes the rule's optional
        // override value; the icon and emoji fields below do the same.
        m_actions.edit([v = ruleEditor::fieldValue(text.toStdString())](DisplayRule &r) { r.action.overrideValue = v; });
    });

    QHBoxLayout *iconLine = line(QStringLiteral("Icon:"));
    m_iconField = overrideField(QStringLiteral("Symbol"), m_body);
    m_iconField->setMaximumWidth(100);
    iconLine->addWidget(m_iconField);
    connect(m_iconField, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_actions.edit([v = ruleEditor::fieldValue(text.toStdString())](DisplayRule &r) { r.action.overrideIcon = v; });
    });
    m_iconPreview = new SymbolView("", 12, systemColor(SystemColor::secondary), m_body);
    iconLine->addWidget(m_iconPreview);
    iconLine->addWidget(new ToneLabel(QStringLiteral("or"), systemColor(SystemColor::tertiary), 10, QFont::Normal, m_body));
    m_emojiField = overrideField(QStringLiteral("Emoji"), m_body);
    m_emojiField->setMaximumWidth(50);
    iconLine->addWidget(m_emojiField);
    iconLine->addStretch(1);
    connect(m_emojiField, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_actions.edit([v = ruleEditor::fieldValue(text.toStdString())](DisplayRule &r) { r.action.overrideEmoji = v; });
    });

    QHBoxLayout *colorLine = line(QStringLiteral("Color:"));
    colorLine->setSpacing(6);
    // One button per colour choice, in the same order as ruleEditor::colorChoices; setRule relies
    // on this order to match m_colors[i] with choice i.
    for (const std::string &name : ruleEditor::colorChoices()) {
        auto *button = new ColorChoiceButton(name, m_body);
        // The name is captured by value, so each button writes its own choice regardless of when
        // it is clicked.
        connect(button, &QAbstractButton::clicked, this, [this, name] {
            m_actions.edit([v = ruleEditor::fieldValue(name)](DisplayRule &r) { r.action.overrideColor = v; });
        });
        m_colors.push_back(button);
        colorLine->addWidget(button);
    }
    colorLine->addStretch(1);

    QHBoxLayout *typeLine = line(QStringLiteral("Type:"));
    m_type = new MenuPicker(m_body);
    m_type->setMaximumWidth(100);
    std::vector<MenuPicker::Entry> entries;
    for (const auto &[label, type] : typeChoices())
        entries.push_back({ label, typeKey(type) });
    m_type->setEntries(std::move(entries));
    connect(m_type, &MenuPicker::activated, this, [this](const QVariant &value) {
        std::optional<CardValueType> chosen;
        // The chosen key is mapped back by scanning the same choices; a key that matches none
        // leaves the choice empty, which clears the override like Auto.
        for (const auto &[label, type] : typeChoices())
            if (typeKey(type) == value.toInt())
                chosen = type;
        m_actions.edit([chosen](DisplayRule &r) { r.action.overrideType = chosen; });
    });
    typeLine->addWidget(m_type);
    auto *clear = new QPushButton(QStringLiteral("Clear"), m_body);
    clear->setFlat(true);
    clear->setAutoDefault(false);
    clear->setFont(scaledFont(9, QFont::Medium));
    connect(clear, &QPushButton::clicked, this,
            [this] { m_actions.edit([](DisplayRule &r) { r.action.overrideType.reset(); }); });
    m_clearType = clear;
    typeLine->addWidget(clear);
    typeLine->addStretch(1);
    body->addLayout(thenBlock);
    column.addWidget(m_body);
}

void DisplayRuleRowView::setRule(const DisplayRule &rule, int index, bool canMoveUp, bool canMoveDown,
                                 bool isRemoteAPI)
{
    m_rule = rule;
    // The caller supplies the number, so titles stay correct after the rules are reordered.
    m_title->setText(QStringLiteral("Rule %1").arg(index));
    const auto arrow = [](PlainSymbolButton *button, bool enabled) {
        button->setEnabled(enabled);
        // The symbol is kept but recoloured: tertiary colour at half opacity for an arrow that
        // cannot move, and secondary colour at full opacity otherwise.
        button->setSymbol(button->symbol(), systemColor(enabled ? SystemColor::secondary : SystemColor::tertiary));
        button->setSymbolOpacity(enabled ? 1.0 : 0.5);
    };
    arrow(m_up, canMoveUp);
    arrow(m_down, canMoveDown);
    m_enabled->setChecked(rule.enabled);
    m_opacity->setOpacity(rule.enabled ? 1.0 : 0.6);

    // The "Always matches" line shows exactly when the rule has no conditions; the add button and
    // match row follow ruleEditor's rules.
    m_addCondition->setVisible(ruleEditor::canAddCondition(rule));
    m_always->setVisible(rule.conditions.empty());
    m_matchRow->setVisible(ruleEditor::showsMatchRow(rule));
    m_mode->setCurrentIndex(rule.conditionMode == ConditionMode::any ? 1 : 0);
    // Conditions are reconciled after the header controls and before the THEN fields, and all of
    // them read the rule just stored in m_rule.
    syncConditions(isRemoteAPI);

    showText(m_valueField, rule.action.overrideValue);
    showText(m_iconField, rule.action.overrideIcon);
    // The preview shows only for a present, non-empty icon name; otherwise it is hidden and its
    // symbol is left as it was.
    const bool preview = rule.action.overrideIcon && !rule.action.overrideIcon->empty();
    m_iconPreview->setVisible(preview);
    if (preview)
        m_iconPreview->setSymbol(*rule.action.overrideIcon);
    showText(m_emojiField, rule.action.overrideEmoji);
    // Checks are set here only, because ColorChoiceButton ignores clicks for its own check state;
    // exactly the buttons that ruleEditor::isColorChosen accepts appear chosen.
    for (std::size_t i = 0; i < m_colors.size(); ++i)
        static_cast<QAbstractButton *>(m_colors[i])
            ->setChecked(ruleEditor::isColorChosen(rule.action.overrideColor, ruleEditor::colorChoices()[i]));
    m_type->setValue(typeKey(rule.action.overrideType));
    m_clearType->setVisible(rule.action.overrideType.has_value());
    // The outline colour in paintEvent depends on whether the rule is enabled, so the row is
    // repainted after every setRule.
    update();
}

void DisplayRuleRowView::syncConditions(bool isRemoteAPI)
{
    // For example, with existing rows for conditions A and C and a rule now holding A then B: A's
    // row is reused and updated, B's row is created, both are inserted in rule order, and C's row,
    // left in m_conditionRows, is removed.
    std::map<Uuid, ConditionRowView *> kept;
    int position = 0;
    for (const SingleCondition &condition : m_rule.conditions) {
        ConditionRowView *row = nullptr;
        // A reused row is taken out of m_conditionRows, so after the loop that map holds only rows
        // whose condition is gone.
        if (const auto it = m_conditionRows.find(condition.id); it != m_conditionRows.end()) {
            row = it->second;
            m_conditionRows.erase(it);
            row->setCondition(condition, isRemoteAPI);
        } else if (kept.count(condition.id)) {
            continue; // a repeated id shows once
        } else {
            const Uuid id = condition.id;
            // The edit looks up the condition by id inside the rule at the time of the edit, so it
            // keeps pointing at the right condition after reordering; if the id is gone, no
            // condition is changed.
            ConditionRowView::Edit edit = [this, id](const std::function<void(SingleCondition &)> &change) {
                m_actions.edit([&](DisplayRule &r) {
                    for (SingleCondition &c : r.conditions)
                        if (c.id == id)
                            return change(c);
                });
            };
            // The delete callback removes by id through ruleEditor; the row itself is discarded on
            // the next sync.
            row = new ConditionRowView(condition, isRemoteAPI, std::move(edit), [this, id] {
                m_actions.edit([id](DisplayRule &r) { ruleEditor::removeCondition(r, id); });
            }, m_body);
        }
        m_conditionsLayout->insertWidget(position++, row);
        kept.emplace(condition.id, row);
    }
    // Leftover rows are taken out of the layout and hidden right away, so they vanish before their
    // deferred deletion runs.
    for (const auto &[id, row] : m_conditionRows) {
        m_conditionsLayout->removeWidget(row);
        row->hide();
        row->deleteLater(); // it may be inside its own delete button's click
    }
    // The rows placed in this pass become the map for the next sync.
    m_conditionRows = std::move(kept);
}

std::vector<ConditionRowView *> DisplayRuleRowView::conditionRows() const
{
    std::vector<ConditionRowView *> rows;
    // The layout is walked rather than the map, so the rows come back in on-screen order; items
    // that are not condition rows are skipped.
    for (int i = 0; i < m_conditionsLayout->count(); ++i)
        if (auto *row = qobject_cast<ConditionRowView *>(m_conditionsLayout->itemAt(i)->widget()))
            rows.push_back(row);
    return rows;
}

void DisplayRuleRowView::setExpanded(bool expanded)
{
    m_expanded = expanded;
    // Collapsing hides the whole body; the header stays, and the chevron points right while
    // collapsed.
    m_body->setVisible(expanded);
    m_expand->setSymbol(expanded ? "chevron.down" : "chevron.right", systemColor(SystemColor::secondary));
    m_expand->setToolTip(expanded ? QStringLiteral("Collapse") : QStringLiteral("Expand"));
}

double DisplayRuleRowView::drawnOpacity() const
{
    return m_opacity->opacity();
}

void DisplayRuleRowView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = resolvedColor(systemColor(SystemColor::primary), *this);
    // An enabled rule gets a 30% highlight-coloured outline; a disabled one gets a faint primary
    // outline.
    const QColor outline = m_rule.enabled ? withAlpha(palette().color(QPalette::Highlight), 0.3) : withAlpha(primary, 0.08);
    painter.setPen(QPen(outline, 1));
    // Hovering doubles the fill tint from 0.02 to 0.04.
    painter.setBrush(withAlpha(primary, m_hovering ? 0.04 : 0.02));
    // A half-pixel inset keeps the 1-pixel outline on whole pixels inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

void DisplayRuleRowView::enterEvent(QEnterEvent *event)
{
    setHovering(true);
    QWidget::enterEvent(event);
}

void DisplayRuleRowView::leaveEvent(QEvent *event)
{
    setHovering(false);
    QWidget::leaveEvent(event);
}

void DisplayRuleRowView::setHovering(bool hovering)
{
    m_hovering = hovering;
    // The delete icon rises from its resting 0.5 opacity (set in buildHeader) to full while the
    // pointer is over the row, and update() repaints the hover fill.
    m_delete->setSymbolOpacity(hovering ? 1.0 : 0.5);
    update();
}

} // namespace quillpane

#include "DisplayRuleRowView.moc"
