/*
 * Keeps an action form's values as text keyed by input id. A checkbox group stores its choices as
 * one comma-joined list in that same map, and a select input's entries are built from its current
 * value.
 */
#include "ui/actions/ActionFormModel.h"

#include "model/Text.h"

#include <algorithm>
#include <set>

namespace quillpane {

ActionFormModel::ActionFormModel(std::vector<ActionInput> inputs)
    : m_inputs(std::move(inputs))
{
}

void ActionFormModel::fillDefaults()
{
    for (const ActionInput &input : m_inputs)
        m_values[input.id] = input.value.value_or(std::string {});
}

std::string ActionFormModel::value(const std::string &inputId) const
{
    const auto it = m_values.find(inputId);
    return it == m_values.end() ? std::string {} : it->second;
}

void ActionFormModel::setValue(const std::string &inputId, std::string value)
{
    m_values[inputId] = std::move(value);
}

bool ActionFormModel::canSubmit() const
{
    return std::none_of(m_inputs.begin(), m_inputs.end(), [this](const ActionInput &input) {
        // A missing entry reads as empty, so a required input that was never set blocks
        // submission.
        return input.required.value_or(false) && value(input.id).empty();
    });
}

std::vector<std::string> checkboxMembers(const std::string &list)
{
    std::vector<std::string> members;
    std::size_t start = 0;
    // Each pass takes the piece up to the next comma or to the end, and start passes size only
    // after the last piece. So "a," yields just "a", and the empty list yields nothing.
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        if (comma > start)
            members.push_back(list.substr(start, comma - start));
        start = comma + 1;
    }
    return members;
}

bool ActionFormModel::isChecked(const std::string &inputId, const std::string &optionValue) const
{
    const std::vector<std::string> members = checkboxMembers(value(inputId));
    return std::find(members.begin(), members.end(), optionValue) != members.end();
}

void ActionFormModel::setChecked(const std::string &inputId, const std::string &optionValue, bool checked)
{
    // Sorted by code point of the composed form, so "é" typed either way sorts alike.
    std::map<std::string, std::string> byComposed;
    for (const std::string &member : checkboxMembers(value(inputId)))
        byComposed.emplace(text::toNFC(member), member);
    if (checked)
        byComposed.emplace(text::toNFC(optionValue), optionValue);
    else
        byComposed.erase(text::toNFC(optionValue));
    std::string joined;
    for (const auto &[key, member] : byComposed) {
        if (!joined.empty())
            joined += ',';
        joined += member;
    }
    m_values[inputId] = joined;
}

std::vector<ActionFormModel::SelectEntry> ActionFormModel::selectEntries(const ActionInput &input) const
{
    std::vector<SelectEntry> entries;
    // The placeholder entry carries the empty value, so choosing it keeps the input empty.
    if (value(input.id).empty())
        entries.push_back({ input.placeholder.value_or("Select..."), {} });
    for (const ActionOption &option : input.options.value_or(std::vector<ActionOption> {}))
        entries.push_back({ option.label, option.value });
    return entries;
}

} // namespace quillpane
