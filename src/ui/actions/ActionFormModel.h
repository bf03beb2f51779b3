#pragma once

// What the action form holds and offers, without widgets: the values keyed by input id, the
// submit rule, the checkbox-group lists and the select entries. Every value is plain text,
// never trimmed, parsed or converted.

#include "model/records/ActionInput.h"

#include <map>
#include <string>
#include <vector>

namespace quillpane {

using ActionFormValues = std::map<std::string, std::string>;

class ActionFormModel
{
public:
    explicit ActionFormModel(std::vector<ActionInput> inputs = {});

    // Every input's default (or the empty text) over what is there; nothing is removed.
    void fillDefaults();
    // The input's entry, or the empty text when it has none.
    std::string value(const std::string &inputId) const;
    void setValue(const std::string &inputId, std::string value);
    const ActionFormValues &values() const { return m_values; }
    const std::vector<ActionInput> &inputs() const { return m_inputs; }

    // No required input is empty (spaces count as filled).
    bool canSubmit() const;

    // A checkbox group: whether that option value is in the input's list, and toggling it
    // (the list is then written back sorted; unknown values stay).
    bool isChecked(const std::string &inputId, const std::string &optionValue) const;
    void setChecked(const std::string &inputId, const std::string &optionValue, bool checked);

    struct SelectEntry
    {
        std::string label;
        std::string value;
        bool operator==(const SelectEntry &) const = default;
    };
    // The pop-up entries of a select input: a leading empty entry while the value is empty,
    // then one per option.
    std::vector<SelectEntry> selectEntries(const ActionInput &input) const;

private:
    std::vector<ActionInput> m_inputs;
    ActionFormValues m_values;
};

// The members of a checkbox list ("b,,a" holds "a" and "b"), without empty pieces.
std::vector<std::string> checkboxMembers(const std::string &list);

} // namespace quillpane
