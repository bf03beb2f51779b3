/*
 * Codes a display rule's overrides as a JSON object whose keys are the field names. Every field is
 * optional on reading and on writing, so a missing key and an absent override stand for each
 * other.
 */
#include "model/records/RuleAction.h"

#include "model/records/RecordJson.h"

namespace quillpane {

RuleAction RuleAction::fromJson(const Json &value, const std::string &path)
{
    json::ObjectReader r(value, path);
    RuleAction a;
    a.overrideValue = r.optionalString("overrideValue");
    a.overrideIcon = r.optionalString("overrideIcon");
    a.overrideEmoji = r.optionalString("overrideEmoji");
    a.overrideColor = r.optionalString("overrideColor");
    // The type is decoded only when its key is present, and the decoder is given that key's path,
    // so a bad type is reported at "overrideType".
    if (const Json *type = r.find("overrideType"))
        a.overrideType = cardValueTypeFromJson(*type, r.pathOf("overrideType"));
    return a;
}

Json toJson(const RuleAction &a)
{
    Json out = Json::object();
    recordjson::putIfPresent(out, "overrideValue", a.overrideValue);
    recordjson::putIfPresent(out, "overrideIcon", a.overrideIcon);
    recordjson::putIfPresent(out, "overrideEmoji", a.overrideEmoji);
    recordjson::putIfPresent(out, "overrideColor", a.overrideColor);
    // The type goes through its own toJson, while the four strings are written as they are.
    json::putIfPresent(out, "overrideType", a.overrideType, json::viaToJson);
    return out;
}

} // namespace quillpane
