#pragma once

// A button that shows the chosen value and opens a menu of the choices, grouped under
// section headers. It can show a value that is none of its entries (a stored value the menu
// does not offer), which no entry then marks as chosen.

#include <QPushButton>
#include <QVariant>

#include <vector>

class QActionGroup;
class QMenu;

namespace quillpane {

class MenuPicker : public QPushButton
{
    Q_OBJECT

public:
    struct Entry
    {
        QString label;
        QVariant value;
    };
    struct Section
    {
        QString header; // "" for none
        std::vector<Entry> entries;
    };

    explicit MenuPicker(QWidget *parent = nullptr);

    void setSections(std::vector<Section> sections);
    // One section without a header.
    void setEntries(std::vector<Entry> entries);
    const std::vector<Section> &sections() const { return m_sections; }

    // Shows the entry with this value; a value of no entry shows `labelWhenMissing`. Emits
    // nothing.
    void setValue(const QVariant &value, const QString &labelWhenMissing = {});
    const QVariant &value() const { return m_value; }
    // What the button shows.
    QString shownLabel() const { return m_label; }

    QMenu *popup() const { return m_menu; }

signals:
    // The user chose an entry.
    void activated(const QVariant &value);

private:
    void rebuildMenu();
    void showLabel(const QString &label);

    QMenu *m_menu;
    QActionGroup *m_group;
    std::vector<Section> m_sections;
    QVariant m_value;
    QString m_label;
};

} // namespace quillpane
