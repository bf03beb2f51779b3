#pragma once

#include "model/JsonFwd.h"
#include "model/records/ActionInputType.h"
#include "model/records/ActionOption.h"

#include <optional>
#include <string>
#include <vector>

namespace quillpane {

// One form field the user fills in before an action runs; templates name it "input.<id>".
struct ActionInput
{
    std::string id;
    std::string label;
    ActionInputType type = ActionInputType::text;
    std::optional<std::string> placeholder;
    std::optional<std::vector<ActionOption>> options;
    std::optional<std::string> value; // preset value
    std::optional<bool> required;

    static ActionInput fromJson(const Json &value, const std::string &path = {});

    bool operator==(const ActionInput &) const = default;
};

Json toJson(const ActionInput &input);
void to_json(Json &out, const ActionInput &input);
void from_json(const Json &in, ActionInput &input);

} // namespace quillpane
