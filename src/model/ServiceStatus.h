#pragma once

#include "model/JsonFwd.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillpane {

// The state of one service in a status group.
enum class ServiceStatus { up, down, degraded, maintenance, unknown };

std::string_view rawValue(ServiceStatus status);
std::optional<ServiceStatus> serviceStatusFromRawValue(std::string_view text);
// Whole lower-cased text against the known words ("healthy" -> up); anything else,
// leading spaces included, gives unknown.
ServiceStatus serviceStatusFromKeyword(std::string_view text);

Json toJson(ServiceStatus status);
ServiceStatus serviceStatusFromJson(const Json &json, const std::string &path = {});

} // namespace quillpane
