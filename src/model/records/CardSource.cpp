/*
 * Implements the card source queries and the JSON reading that folds the older source keys into
 * pull or push. fromJson takes the first recognised key in a fixed order, while toJson writes only
 * the current form. aiAgentTrackerId recovers a tracker id from an "ai-" push identifier.
 */
#include "model/records/CardSource.h"

#include "model/Json.h"
#include "model/Text.h"

namespace quillpane {

std::optional<PullMode> CardSource::pullMode() const
{
    if (auto mode = std::get_if<PullMode>(&m_payload))
        return *mode;
    return std::nullopt;
}

namespace {

// Accepts ASCII hex digits and their fullwidth forms (U+FF10–FF19, U+FF21–FF26, U+FF41–FF46). The
// suffix is tested per code point after UTF-8 decoding.
bool isHexDigit(char32_t c)
{
    return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F') ||
        (c >= 0xFF10 && c <= 0xFF19) || (c >= 0xFF21 && c <= 0xFF26) || (c >= 0xFF41 && c <= 0xFF46);
}

} // namespace

std::optional<std::string> CardSource::aiAgentTrackerId() const
{
    const std::string *identifier = pushIdentifier();
    // rfind starting at position 0 tests for the "ai-" prefix only.
    if (!identifier || identifier->rfind("ai-", 0) != 0)
        return std::nullopt;
    std::string rest = identifier->substr(3);
    const auto lastDash = rest.rfind('-');
    if (lastDash == std::string::npos)
        return rest;
    std::string head = rest.substr(0, lastDash);
    // The suffix is dropped only when the part before it still contains a dash. "ai-bot-1a2b3c4d"
    // gives "bot-1a2b3c4d", while "ai-build-bot-1a2b3c4d" gives "build-bot".
    if (head.find('-') == std::string::npos)
        return rest;
    const std::u32string tail = text::toUtf32(std::string_view(rest).substr(lastDash + 1));
    // The length counts code points, so each fullwidth digit counts once.
    if (tail.size() < 8)
        return rest;
    for (char32_t c : tail)
        if (!isHexDigit(c))
            return rest;
    return head;
}

CardSource CardSource::fromJson(const Json &value, const std::string &path)
{
    // A non-object fails here, before any key is examined.
    json::requireObject(value, path);
    // The first key present decides, null values included; later keys are not looked at.
    auto readInner = [&](const char *key) {
        return json::ObjectReader(value.at(key), json::childPath(path, key));
    };
    if (value.contains("pull")) {
        auto inner = readInner("pull");
        return pull(pullModeFromJson(inner.require("mode"), inner.pathOf("mode")));
    }
    if (value.contains("push"))
        return push(readInner("push").requireString("identifier"));
    if (value.contains("remote"))
        return pull(PullMode::http);
    if (value.contains("localPush"))
        return push(readInner("localPush").requireString("identifier"));
    if (value.contains("fileWatch"))
        return pull(PullMode::file);
    // The older aiAgent form becomes a push identifier with the "ai-" prefix, which
    // aiAgentTrackerId strips again.
    if (value.contains("aiAgent"))
        return push("ai-" + readInner("aiAgent").requireString("trackerId"));
    // An object with none of these keys, including {}, reads as pull(http).
    return pull(PullMode::http);
}

Json toJson(const CardSource &source)
{
    Json out = Json::object();
    // The variant holds either a mode or an identifier, so when pullMode is empty the push
    // identifier is always there to dereference.
    if (auto mode = source.pullMode())
        out["pull"] = Json { { "mode", rawValue(*mode) } };
    else
        out["push"] = Json { { "identifier", *source.pushIdentifier() } };
    return out;
}

} // namespace quillpane
