#pragma once

#include "model/JsonFwd.h"
#include "model/records/AnyCodable.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

// What an action runs: "script" runs `path` with `args`; any other type is an HTTP request.
struct ActionExec
{
    std::string type;
    std::optional<std::string> url;
    std::optional<std::string> method; // the runner defaults to "POST"
    std::optional<std::map<std::string, std::string>> headers; // sorted: deterministic output
    std::optional<AnyCodable> body;
    std::optional<std::string> path;
    std::optional<std::vector<std::string>> args;

    static ActionExec fromJson(const Json &value, const std::string &path = {});

    bool operator==(const ActionExec &) const = default;
};

Json toJson(const ActionExec &exec);
void to_json(Json &out, const ActionExec &exec);
void from_json(const Json &in, ActionExec &exec);

} // namespace quillpane
