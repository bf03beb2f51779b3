#pragma once

// The card editor's display rules: the title line with the count badge and "Add", the empty
// state, one row per rule (kept by rule id, so a moved row keeps its collapsed state) and the
// note that the first matching rule wins. It edits the owner's list through a binding and
// holds nothing else.

#include "model/records/DisplayRule.h"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QPushButton;
class QVBoxLayout;

namespace quillpane {

struct AddButtonLabel;
class DisplayRuleRowView;
class ToneLabel;

class DisplayRulesSection : public QWidget
{
    Q_OBJECT

public:
    struct Binding
    {
        std::function<std::vector<DisplayRule>()> read;
        // Runs the change on the owner's list; the owner then calls refresh().
        std::function<void(const std::function<void(std::vector<DisplayRule> &)> &change)> edit;
    };

    DisplayRulesSection(Binding binding, bool isRemoteAPI, std::size_t maxRules, QWidget *parent = nullptr);
    ~DisplayRulesSection() override;

    // Reads the list again and brings every row up to date.
    void refresh();
    void setRemoteAPI(bool isRemoteAPI);

    ToneLabel *countBadge() const { return m_badge; }
    QPushButton *addButton() const { return m_add; }
    QWidget *emptyState() const { return m_empty; }
    QWidget *priorityNote() const { return m_note; }
    std::vector<DisplayRuleRowView *> rows() const;

private:
    void editRule(const Uuid &id, const std::function<void(DisplayRule &)> &change);
    void edit(const std::function<void(std::vector<DisplayRule> &)> &change);

    Binding m_binding;
    bool m_remoteAPI;
    std::size_t m_maxRules;
    ToneLabel *m_badge;
    QPushButton *m_add;
    std::unique_ptr<AddButtonLabel> m_addLabel;
    QWidget *m_empty;
    QWidget *m_note;
    QVBoxLayout *m_rowsLayout;
    std::map<Uuid, DisplayRuleRowView *> m_rows;
};

} // namespace quillpane
