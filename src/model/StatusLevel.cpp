/*
 * Maps StatusLevel to text in two ways. Exact raw values in kRaw serve rawValue and the JSON pair.
 * statusLevelFromKeyword lower-cases the input and tests groups in a fixed order: success, error,
 * warning, pending, then info. Each group combines substring matches, whole-text matches and a
 * check of the first character, and the first group that matches wins.
 */
#include "model/StatusLevel.h"

#include "model/Json.h"
#include "model/Text.h"
#include "model/records/EnumText.h"

#include <initializer_list>

namespace quillpane {

namespace {

constexpr enumtext::Table<StatusLevel, 6> kRaw { {
    { StatusLevel::success, "success" },
    { StatusLevel::warning, "warning" },
    { StatusLevel::error, "error" },
    { StatusLevel::info, "info" },
    { StatusLevel::pending, "pending" },
    { StatusLevel::unknown, "unknown" },
} };

// This is a substring test, so "pass" matches "password" and "down" matches "download".
bool containsAny(std::string_view text, std::initializer_list<std::string_view> words)
{
    for (auto w : words)
        if (text.find(w) != std::string_view::npos)
            return true;
    return false;
}

// This is a whole-text test for short words such as "up" and "no", which would catch far too much
// as substrings.
bool equalsAny(std::string_view text, std::initializer_list<std::string_view> words)
{
    for (auto w : words)
        if (text == w)
            return true;
    return false;
}

} // namespace

std::string_view rawValue(StatusLevel level)
{
    return enumtext::toText(kRaw, level, "unknown");
}

std::optional<StatusLevel> statusLevelFromRawValue(std::string_view text)
{
    return enumtext::fromText(kRaw, text);
}

StatusLevel statusLevelFromKeyword(std::string_view input)
{
    const std::string t = text::toLower(input);
    // A symbol counts only as the whole first character: "✅ done" matches, while a
    // symbol followed by a variation selector is a different character and does not.
    const std::string first = text::graphemePrefix(t, 1);

    // Because this group is tested first, mixed texts lean to success: "not ok" holds "ok" and
    // gives success before the error words are reached.
    if (containsAny(
            t, { "success", "pass", "ok", "online", "healthy", "complete", "done", "active", "running" }) ||
        equalsAny(t, { "up", "yes", "true" }) || equalsAny(first, { "\u2713", "\u2705" }))
        return StatusLevel::success;
    // Reached only when no success word matched; "crashed" holds "crash" and gives error here.
    if (containsAny(t, { "error", "fail", "critical", "offline", "down", "dead", "stopped", "crash" }) ||
        equalsAny(t, { "no", "false" }) || equalsAny(first, { "\u2717", "\u274C" }))
        return StatusLevel::error;
    if (containsAny(t, { "warn", "degraded", "slow", "partial", "limited" }) || first == "\u26A0")
        return StatusLevel::warning;
    if (containsAny(t,
                    { "pending", "waiting", "loading", "building", "processing", "starting", "queued",
                      "in progress" }) ||
        first == "\u23F3")
        return StatusLevel::pending;
    // This is the last group before unknown. "notes" holds "note" and gives info, while an empty
    // text matches nothing and gives unknown.
    if (containsAny(t, { "info", "note" }))
        return StatusLevel::info;
    return StatusLevel::unknown;
}

Json toJson(StatusLevel level)
{
    return Json(std::string(rawValue(level)));
}

StatusLevel statusLevelFromJson(const Json &json, const std::string &path)
{
    return enumtext::fromPayloadJson(kRaw, json, path, "StatusLevel");
}

} // namespace quillpane
