/*
 * Edits one SingleCondition in a single row: a source menu, an operator menu, a value field with a
 * hint below it, an "Aa" case toggle and an optional delete button. No control changes m_condition
 * directly. Each one sends a change lambda through m_edit, and the stored condition comes back
 * through setCondition, which is the only path that updates the shown state. setCondition rebuilds
 * the menus from the conditionRow helpers; the operator list depends on the source. It also shows
 * or hides the value column and case toggle according to the operator's field description.
 */
#include "ui/rules/ConditionRowView.h"

#include "ui/rules/RuleEditorLogic.h"
#include "ui/style/CardColors.h"
#include "ui/style/TextStyle.h"
#include "ui/widgets/MenuPicker.h"
#include "ui/widgets/PlainSymbolButton.h"
#include "ui/widgets/ToneLabel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace quillpane {

namespace {

// Rebuilds the menu only when its entries change: the picker may be inside its own signal.
void offer(MenuPicker &picker, std::vector<MenuPicker::Entry> entries)
{
    // The menu counts as unchanged only with exactly one section whose entries match pairwise on
    // label and value; any other layout is replaced.
    const auto &sections = picker.sections();
    if (sections.size() == 1 && sections[0].entries.size() == entries.size() &&
        std::equal(entries.begin(), entries.end(), sections[0].entries.begin(),
                   [](const MenuPicker::Entry &a, const MenuPicker::Entry &b) {
                       return a.label == b.label && a.value == b.value;
                   }))
        return;
    picker.setEntries(std::move(entries));
}

} // namespace

ConditionRowView::ConditionRowView(const SingleCondition &condition, bool isRemoteAPI, Edit edit,
                                   std::function<void()> onDelete, QWidget *parent)
    : QWidget(parent)
    , m_condition(condition)
    , m_edit(std::move(edit))
{
    setObjectName(QStringLiteral("conditionRow"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(6);
    m_source = new MenuPicker(this);
    m_source->setObjectName(QStringLiteral("sourcePicker"));
    m_source->setFixedWidth(100);
    row->addWidget(m_source);
    m_operator = new MenuPicker(this);
    m_operator->setObjectName(QStringLiteral("operatorPicker"));
    m_operator->setFixedWidth(100);
    row->addWidget(m_operator);

    m_valueColumn = new QWidget(this);
    auto *column = new QVBoxLayout(m_valueColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_value = new QLineEdit(m_valueColumn);
    m_value->setObjectName(QStringLiteral("valueField"));
    m_value->setMinimumWidth(80);
    m_value->setFont(scaledFont(11, QFont::Normal));
    column->addWidget(m_value);
    m_hint = new ToneLabel(QString(), systemColor(SystemColor::secondary), 9, QFont::Normal, m_valueColumn);
    column->addWidget(m_hint);
    row->addWidget(m_valueColumn, 1);

    m_case = new QCheckBox(QStringLiteral("Aa"), this);
    m_case->setFont(scaledFont(10, QFont::Normal));
    m_case->setToolTip(QStringLiteral("Case sensitive"));
    row->addWidget(m_case);

    // With an empty callback, m_delete stays null and no delete button is added.
    if (onDelete) {
        m_delete = new PlainSymbolButton("minus.circle.fill", 14, systemColor(SystemColor::red), this);
        m_delete->setSymbolOpacity(0.7);
        m_delete->setToolTip(QStringLiteral("Remove condition"));
        // The callback is moved into the lambda, so the button's connection owns the only copy.
        connect(m_delete, &QAbstractButton::clicked, this, [onDelete = std::move(onDelete)] { onDelete(); });
        row->addWidget(m_delete);
    }

    connect(m_source, &MenuPicker::activated, this, [this](const QVariant &value) {
        const auto source = static_cast<ConditionSource>(value.toInt());
        m_edit([source](SingleCondition &c) { c.source = source; });
    });
    connect(m_operator, &MenuPicker::activated, this, [this](const QVariant &value) {
        const auto op = static_cast<ConditionOperator>(value.toInt());
        m_edit([op](SingleCondition &c) { c.op = op; });
    });
    // The filter runs on the user's edits only: a stored value, or one kept across an
    // operator change, stays until it is next edited.
    connect(m_value, &QLineEdit::textEdited, this, [this](const QString &typed) {
        // Typed text passes through the operator's filter before it is written, so the condition
        // only ever receives the kept string.
        const std::string kept = conditionRow::filterValue(m_condition.op, typed.toStdString());
        if (kept != typed.toStdString()) {
            // The cursor moves left by the number of characters the filter dropped; for example,
            // with typed length 6, kept length 4 and the cursor at 5, it lands at 3. std::max
            // keeps it from going below 0.
            const int cursor = m_value->cursorPosition() - (typed.size() - QString::fromStdString(kept).size());
            m_value->setText(QString::fromStdString(kept));
            m_value->setCursorPosition(std::max(0, cursor));
        }
        // The kept value is written on every edit, filtered or not, so the stored value tracks
        // each keystroke.
        m_edit([kept](SingleCondition &c) { c.value = kept; });
    });
    connect(m_case, &QCheckBox::clicked, this,
            [this](bool on) { m_edit([on](SingleCondition &c) { c.caseSensitive = on; }); });
    // The initial fill goes through the same path as later updates, so the menus, visibility and
    // text follow one set of rules.
    setCondition(condition, isRemoteAPI);
}

void ConditionRowView::setCondition(const SingleCondition &condition, bool isRemoteAPI)
{
    m_condition = condition;
    std::vector<MenuPicker::Entry> sources;
    // The offered sources depend only on whether the card is a remote API card, not on the current
    // condition.
    for (const ConditionSource s : conditionRow::offeredSources(isRemoteAPI))
        sources.push_back({ QString::fromUtf8(conditionRow::sourceLabel(s).data()), static_cast<int>(s) });
    offer(*m_source, std::move(sources));
    // A stored source the menu does not offer (HTTP status on another card kind) still shows.
    m_source->setValue(static_cast<int>(condition.source),
                       QString::fromUtf8(std::string(conditionRow::sourceLabel(condition.source)).c_str()));
    std::vector<MenuPicker::Entry> operators;
    // The operator list is built from the condition's source, so changing the source can change
    // which operators are offered.
    for (const ConditionOperator op : conditionRow::offeredOperators(condition.source))
        operators.push_back({ QString::fromUtf8(std::string(displayName(op)).c_str()), static_cast<int>(op) });
    offer(*m_operator, std::move(operators));
    m_operator->setValue(static_cast<int>(condition.op), QString::fromUtf8(std::string(displayName(condition.op)).c_str()));

    const conditionRow::OperatorField field = conditionRow::operatorField(condition.op);
    // Hiding the column hides both the value field and its hint for operators that take no value.
    m_valueColumn->setVisible(field.valueField);
    m_value->setPlaceholderText(QString::fromStdString(field.prompt));
    const QString value = QString::fromStdString(condition.value);
    // The text is set only when it differs, because QLineEdit::setText moves the cursor to the end
    // and clears undo; the echo of the user's own edit would otherwise jump the cursor.
    if (m_value->text() != value)
        m_value->setText(value);
    // The hint label is shown only when the operator supplies a hint; otherwise its text is
    // cleared as well.
    m_hint->setVisible(field.hint.has_value());
    m_hint->setText(QString::fromStdString(field.hint.value_or(std::string())));
    m_case->setVisible(field.caseToggle);
    m_case->setChecked(condition.caseSensitive);
}

// Fills the row with a faint rounded wash of the primary colour (radius 6) and no outline, setting
// it apart from the rule row behind it.
void ConditionRowView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(resolvedColor(systemColor(SystemColor::primary), *this), 0.03));
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
}

} // namespace quillpane
