#pragma once

#include "model/JsonFwd.h"

#include <string>

namespace quillpane {

// One choice of a "select" or "radio" field. Read from {"label","value"} or from a bare
// string (label and value both that string); always written as the object.
struct ActionOption
{
    std::string label;
    std::string value;

    static ActionOption fromJson(const Json &value, const std::string &path = {});

    bool operator==(const ActionOption &) const = default;
};

Json toJson(const ActionOption &option);
void to_json(Json &out, const ActionOption &option);
void from_json(const Json &in, ActionOption &option);

} // namespace quillpane
