#pragma once

#include "model/JsonFwd.h"
#include "model/records/PushNotification.h"

#include <optional>
#include <string>

namespace quillpane {

// What follows a run of an action. With nothing set it is written as {}.
struct ActionResult
{
    std::optional<std::string> message;
    std::optional<bool> refresh;
    std::optional<PushNotification> notification;

    static ActionResult fromJson(const Json &value, const std::string &path = {});

    bool operator==(const ActionResult &) const = default;
};

Json toJson(const ActionResult &result);
void to_json(Json &out, const ActionResult &result);
void from_json(const Json &in, ActionResult &result);

} // namespace quillpane
