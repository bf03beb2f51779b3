#include "model/ServiceStatus.h"

#include "model/Json.h"
#include "model/Text.h"

#include <array>

namespace quillpane {

namespace {

constexpr std::array<std::pair<ServiceStatus, std::string_view>, 5> kRaw { {
    { ServiceStatus::up, "up" },
    { ServiceStatus::down, "down" },
    { ServiceStatus::degraded, "degraded" },
    { ServiceStatus::maintenance, "maintenance" },
    { ServiceStatus::unknown, "unknown" },
} };

constexpr std::array<std::pair<std::string_view, ServiceStatus>, 20> kKeywords { {
    { "up", ServiceStatus::up },
    { "online", ServiceStatus::up },
    { "healthy", ServiceStatus::up },
    { "ok", ServiceStatus::up },
    { "active", ServiceStatus::up },
    { "running", ServiceStatus::up },
    { "down", ServiceStatus::down },
    { "offline", ServiceStatus::down },
    { "dead", ServiceStatus::down },
    { "stopped", ServiceStatus::down },
    { "error", ServiceStatus::down },
    { "failed", ServiceStatus::down },
    { "degraded", ServiceStatus::degraded },
    { "slow", ServiceStatus::degraded },
    { "partial", ServiceStatus::degraded },
    { "warning", ServiceStatus::degraded },
    { "warn", ServiceStatus::degraded },
    { "maintenance", ServiceStatus::maintenance },
    { "updating", ServiceStatus::maintenance },
    { "deploying", ServiceStatus::maintenance },
} };

} // namespace

std::string_view rawValue(ServiceStatus status)
{
    for (const auto &[s, raw] : kRaw)
        if (s == status)
            return raw;
    return "unknown";
}

std::optional<ServiceStatus> serviceStatusFromRawValue(std::string_view text)
{
    for (const auto &[s, raw] : kRaw)
        if (raw == text)
            return s;
    return std::nullopt;
}

ServiceStatus serviceStatusFromKeyword(std::string_view text)
{
    const std::string t = text::toLower(text);
    for (const auto &[word, s] : kKeywords)
        if (t == word)
            return s;
    return ServiceStatus::unknown;
}

Json toJson(ServiceStatus status)
{
    return Json(std::string(rawValue(status)));
}

ServiceStatus serviceStatusFromJson(const Json &json, const std::string &path)
{
    const std::string text = json::asString(json, path);
    if (auto s = serviceStatusFromRawValue(text))
        return *s;
    json::fail(path, "unknown ServiceStatus value \"" + text + "\"");
}

} // namespace quillpane
