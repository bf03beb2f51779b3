/*
 * Maps ServiceStatus to and from text through two tables. kRaw holds the one exact spelling of
 * each state and serves rawValue, serviceStatusFromRawValue and the JSON pair. kKeywords holds
 * looser words that serviceStatusFromKeyword compares against the lower-cased input. The keyword
 * path never fails, because anything outside the table gives unknown.
 */
#include "model/ServiceStatus.h"

#include "model/Json.h"
#include "model/Text.h"
#include "model/records/EnumText.h"

namespace quillpane {

namespace {

// Each of the five states has exactly one spelling here, so writing a state and reading it back
// gives the same state.
constexpr enumtext::Table<ServiceStatus, 5> kRaw { {
    { ServiceStatus::up, "up" },
    { ServiceStatus::down, "down" },
    { ServiceStatus::degraded, "degraded" },
    { ServiceStatus::maintenance, "maintenance" },
    { ServiceStatus::unknown, "unknown" },
} };

// Several words map to one state, but unknown has no word and is reached only through the value_or
// fallback. For example, "Healthy" lowers to "healthy" and gives up, while "healthy " with a
// trailing space matches nothing and gives unknown.
constexpr enumtext::Table<ServiceStatus, 20> kKeywords { {
    { ServiceStatus::up, "up" },
    { ServiceStatus::up, "online" },
    { ServiceStatus::up, "healthy" },
    { ServiceStatus::up, "ok" },
    { ServiceStatus::up, "active" },
    { ServiceStatus::up, "running" },
    { ServiceStatus::down, "down" },
    { ServiceStatus::down, "offline" },
    { ServiceStatus::down, "dead" },
    { ServiceStatus::down, "stopped" },
    { ServiceStatus::down, "error" },
    { ServiceStatus::down, "failed" },
    { ServiceStatus::degraded, "degraded" },
    { ServiceStatus::degraded, "slow" },
    { ServiceStatus::degraded, "partial" },
    { ServiceStatus::degraded, "warning" },
    { ServiceStatus::degraded, "warn" },
    { ServiceStatus::maintenance, "maintenance" },
    { ServiceStatus::maintenance, "updating" },
    { ServiceStatus::maintenance, "deploying" },
} };

} // namespace

std::string_view rawValue(ServiceStatus status)
{
    return enumtext::toText(kRaw, status, "unknown");
}

std::optional<ServiceStatus> serviceStatusFromRawValue(std::string_view text)
{
    return enumtext::fromText(kRaw, text);
}

ServiceStatus serviceStatusFromKeyword(std::string_view text)
{
    // Lower-casing first lets "OFFLINE" match, because every word in the table is lower-case.
    return enumtext::fromText(kKeywords, text::toLower(text)).value_or(ServiceStatus::unknown);
}

Json toJson(ServiceStatus status)
{
    return Json(std::string(rawValue(status)));
}

ServiceStatus serviceStatusFromJson(const Json &json, const std::string &path)
{
    return enumtext::fromPayloadJson(kRaw, json, path, "ServiceStatus");
}

} // namespace quillpane
