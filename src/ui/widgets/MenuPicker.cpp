/*
 * A push button whose menu holds one checkable action per entry, all in one exclusive group, built
 * from sections of label and value entries. setSections rebuilds the menu and then reapplies the
 * stored value with the last shown label as fallback, so the shown choice survives a new list.
 * setValue finds its entry by value in entry order, while a triggered action stores its value,
 * shows its label and emits activated.
 */
#include "ui/widgets/MenuPicker.h"

#include "ui/style/TextStyle.h"

#include <QActionGroup>
#include <QMenu>

namespace quillpane {

namespace {

// Labels may come from outside: an "&" is a character, never a mnemonic.
QString literal(QString text)
{
    // Doubling every ampersand makes Qt draw it literally: "R&D" becomes "R&&D" and shows as R&D.
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

MenuPicker::MenuPicker(QWidget *parent)
    : QPushButton(parent)
    , m_menu(new QMenu(this))
    , m_group(new QActionGroup(this))
{
    setAutoDefault(false);
    setFont(scaledFont(13, QFont::Normal));
    setMenu(m_menu);
}

void MenuPicker::setSections(std::vector<Section> sections)
{
    m_sections = std::move(sections);
    rebuildMenu();
    // The new actions start unchecked; reapplying checks the entry that now holds the value, or
    // keeps showing the previous label if none does.
    setValue(m_value, m_label);
}

void MenuPicker::setEntries(std::vector<Entry> entries)
{
    setSections({ Section { QString(), std::move(entries) } });
}

void MenuPicker::setValue(const QVariant &value, const QString &labelWhenMissing)
{
    m_value = value;
    // The group's actions come in the order rebuildMenu added them, which is the sections' entry
    // order, so a running index pairs each entry with its action.
    const QList<QAction *> actions = m_group->actions(); // in entry order
    qsizetype index = 0;
    for (const Section &section : m_sections) {
        for (const Entry &entry : section.entries) {
            if (entry.value == value && index < actions.size()) {
                actions[index]->setChecked(true);
                showLabel(entry.label);
                return;
            }
            ++index;
        }
    }
    // An exclusive group will not let its checked action be unchecked, so exclusion is lifted just
    // long enough to clear the mark when no entry has the value.
    if (QAction *checked = m_group->checkedAction()) {
        m_group->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
        checked->setChecked(false);
        m_group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    }
    showLabel(labelWhenMissing);
}

void MenuPicker::rebuildMenu()
{
    m_menu->clear();
    for (QAction *action : m_group->actions())
        m_group->removeAction(action);
    for (const Section &section : m_sections) {
        if (!section.header.isEmpty())
            m_menu->addSection(literal(section.header));
        for (const Entry &entry : section.entries) {
            QAction *action = m_menu->addAction(literal(entry.label));
            action->setCheckable(true);
            action->setData(entry.value);
            m_group->addAction(action);
            // Value and label are captured by copy, so the slot does not depend on m_sections,
            // which a later setSections replaces.
            connect(action, &QAction::triggered, this, [this, value = entry.value, label = entry.label] {
                m_value = value;
                showLabel(label);
                emit activated(value);
            });
        }
    }
}

void MenuPicker::showLabel(const QString &label)
{
    m_label = label;
    setText(literal(label));
}

} // namespace quillpane
