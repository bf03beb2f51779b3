/*
 * Turns an item's "value" JSON into a CardValue for a given kind, and back again. fromItemJson
 * tries each kind's full payload form first, then a shorter bare form, and falls back to
 * defaultFor. It catches decoding exceptions through attempt, so a bad value never fails the item.
 * toJson writes the full form that fromItemJson tries first. Both switches follow CardValueType's
 * order, which is also the payload variant's index order.
 */
#include "model/CardValue.h"

#include "model/Json.h"

#include <optional>

namespace quillpane {

namespace {

// One reading attempt: any decoding failure means "try the next form".
template<typename F> auto attempt(F read) -> std::optional<decltype(read())>
{
    // Only DecodeError and the JSON library's exceptions are swallowed; any other exception still
    // leaves the call. The result type wraps whatever read returns, so a reader of T gives
    // std::optional<T>.
    try {
        return read();
    } catch (const DecodeError &) {
        return std::nullopt;
    } catch (const nlohmann::ordered_json::exception &) {
        return std::nullopt;
    }
}

// Non-arrays are rejected before any element is read. If reading any element throws, the whole
// list is rejected, not just that element, so the caller moves on to its next form or to the
// kind's default.
template<typename T>
std::optional<std::vector<T>> bareList(const Json &value, T (*read)(const Json &, const std::string &))
{
    if (!value.is_array())
        return std::nullopt;
    // The path "value" only names the place in an error message, and attempt throws that message
    // away.
    return attempt([&] { return json::ObjectReader::readArray<T>(value, "value", read); });
}

// Arrays, strings and numbers are turned away without calling read, so read only ever sees a JSON
// object.
template<typename T> std::optional<T> object(const Json &value, T (*read)(const Json &, const std::string &))
{
    if (!value.is_object())
        return std::nullopt;
    return attempt([&] { return read(value, "value"); });
}

// No coercion: a number such as 5 is not taken as the text "5".
std::optional<std::string> readText(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    return value.get<std::string>();
}

// Integer and floating JSON numbers both pass, and 5 comes back as 5.0; a string such as "5" does
// not pass.
std::optional<double> readNumber(const Json &value)
{
    if (!value.is_number())
        return std::nullopt;
    return value.get<double>();
}

// Writes each element with its own toJson, in order; an empty vector gives [].
template<typename T> Json listJson(const std::vector<T> &items)
{
    Json out = Json::array();
    for (const auto &item : items)
        out.push_back(item.toJson());
    return out;
}

} // namespace

CardValue CardValue::defaultFor(CardValueType kind)
{
    switch (kind) {
    case CardValueType::text:
        return text({});
    case CardValueType::number:
        return number(0);
    case CardValueType::array:
        return array({});
    case CardValueType::progress:
        return progress(0);
    case CardValueType::status:
        // Status is the only kind whose default carries a non-empty label.
        return status("Unknown", StatusLevel::unknown);
    case CardValueType::image:
        return image({});
    case CardValueType::message:
        return message({});
    case CardValueType::map:
        return map({});
    case CardValueType::timer:
        return timer({});
    case CardValueType::gauge:
        return gauge({});
    case CardValueType::link:
        return link({});
    case CardValueType::list:
        return list({});
    case CardValueType::qrcode:
        return qrcode({});
    case CardValueType::code:
        return code({});
    case CardValueType::log:
        return log({});
    case CardValueType::statusGroup:
        return statusGroup({});
    case CardValueType::avatarGroup:
        return avatarGroup({});
    case CardValueType::metricDelta:
        return metricDelta({});
    case CardValueType::table:
        return table({});
    case CardValueType::checklist:
        return checklist({});
    case CardValueType::pipeline:
        return pipeline({});
    case CardValueType::menu:
        return menu({});
    case CardValueType::stages:
        return stages({});
    }
    // Reached only for a value outside the listed kinds.
    return text({});
}

CardValue CardValue::fromItemJson(CardValueType kind, const Json *valuePtr)
{
    if (!valuePtr || valuePtr->is_null())
        return defaultFor(kind);
    const Json &v = *valuePtr;

    // Every case that finds no readable form breaks out to the default at the end. So a mismatch
    // such as kind text with value 5 gives the empty text, not an error.
    switch (kind) {
    case CardValueType::text:
        if (auto s = readText(v))
            return text(std::move(*s));
        break;
    case CardValueType::number:
        if (auto n = readNumber(v))
            return number(*n);
        break;
    case CardValueType::array:
        // Each element is read as a double; if any element, as in [1, "x"], makes reading throw,
        // the whole array falls back to the empty default.
        if (v.is_array()) {
            if (auto list = attempt(
                    [&] { return json::ObjectReader::readArray<double>(v, "value", &json::asDouble); }))
                return array(std::move(*list));
        }
        break;
    case CardValueType::progress:
        if (auto n = readNumber(v))
            return progress(*n);
        break;
    case CardValueType::status:
        if (auto s = readText(v)) {
            // The level is taken before the label is moved into status(). Call arguments are
            // evaluated in an unspecified order, so the label could otherwise be read after it was
            // moved.
            const StatusLevel level = statusLevelFromKeyword(*s);
            return status(std::move(*s), level);
        }
        break;
    case CardValueType::image:
        if (auto s = readText(v))
            return image(std::move(*s));
        break;
    case CardValueType::message:
        if (auto s = readText(v))
            return message(std::move(*s));
        break;
    case CardValueType::map:
        if (auto d = object(v, &MapData::fromJson))
            return map(std::move(*d));
        break;
    case CardValueType::timer:
        if (auto d = object(v, &TimerData::fromJson))
            return timer(std::move(*d));
        // Tried only after the object form fails: a bare number such as 90 becomes a timer whose
        // first field is 90 and whose other two are empty.
        if (auto n = readNumber(v))
            return timer(TimerData { *n, {}, {} });
        break;
    case CardValueType::gauge:
        if (auto d = object(v, &GaugeData::fromJson))
            return gauge(std::move(*d));
        // A bare number fills only the gauge's first field; the other three stay empty.
        if (auto n = readNumber(v))
            return gauge(GaugeData { *n, {}, {}, {} });
        break;
    case CardValueType::link:
        if (auto d = object(v, &LinkData::fromJson))
            return link(std::move(*d));
        // A bare text fills the link's first field and leaves its second empty.
        if (auto s = readText(v))
            return link(LinkData { std::move(*s), {} });
        break;
    // The list, log and checklist kinds have only the bare array form, because their payload is
    // the vector itself.
    case CardValueType::list:
        if (auto rows = bareList(v, &ListItemData::fromJson))
            return list(std::move(*rows));
        break;
    case CardValueType::qrcode:
        if (auto s = readText(v))
            return qrcode(std::move(*s));
        break;
    case CardValueType::code:
        if (auto d = object(v, &CodeData::fromJson))
            return code(std::move(*d));
        if (auto s = readText(v))
            return code(CodeData { std::move(*s), {} });
        break;
    case CardValueType::log:
        if (auto lines = bareList(v, &LogEntry::fromJson))
            return log(std::move(*lines));
        break;
    case CardValueType::statusGroup:
        if (auto d = object(v, &StatusGroupData::fromJson))
            return statusGroup(std::move(*d));
        // A bare array of services becomes a group with its other two fields empty.
        if (auto services = bareList(v, &StatusGroupItem::fromJson))
            return statusGroup(StatusGroupData { std::move(*services), {}, {} });
        break;
    case CardValueType::avatarGroup:
        if (auto d = object(v, &AvatarGroupData::fromJson))
            return avatarGroup(std::move(*d));
        if (auto users = bareList(v, &AvatarUser::fromJson))
            return avatarGroup(AvatarGroupData { std::move(*users), {}, {}, {}, {} });
        break;
    case CardValueType::metricDelta:
        if (auto d = object(v, &MetricDeltaData::fromJson))
            return metricDelta(std::move(*d));
        // Only current comes from a bare number; the other fields keep MetricDeltaData's defaults.
        if (auto n = readNumber(v)) {
            MetricDeltaData d;
            d.current = *n;
            return metricDelta(std::move(d));
        }
        break;
    // Table has no bare form, so any value that is not an object goes straight to the default.
    case CardValueType::table:
        if (auto d = object(v, &TableData::fromJson))
            return table(std::move(*d));
        break;
    case CardValueType::checklist:
        if (auto rows = bareList(v, &ChecklistItem::fromJson))
            return checklist(std::move(*rows));
        break;
    case CardValueType::pipeline:
        if (auto d = object(v, &PipelineData::fromJson))
            return pipeline(std::move(*d));
        if (auto tasks = bareList(v, &PipelineTask::fromJson))
            return pipeline(PipelineData { std::move(*tasks), {}, {}, {}, {} });
        break;
    case CardValueType::menu:
        if (auto d = object(v, &MenuData::fromJson))
            return menu(std::move(*d));
        // A bare array of items gets 0 for the menu's second field and an empty third.
        if (auto items = bareList(v, &MenuItemData::fromJson))
            return menu(MenuData { std::move(*items), 0, {} });
        break;
    case CardValueType::stages:
        if (auto d = object(v, &StagesData::fromJson))
            return stages(std::move(*d));
        if (auto list = bareList(v, &StageItem::fromJson))
            return stages(StagesData { std::move(*list), {}, {}, {}, {} });
        break;
    }
    return defaultFor(kind);
}

Json CardValue::toJson() const
{
    // The full form is written for every kind. A timer read from the bare 90 therefore comes back
    // as its object form, not as 90.
    switch (type()) {
    case CardValueType::text:
        return get<CardValueType::text>();
    case CardValueType::number:
        return get<CardValueType::number>();
    case CardValueType::array:
        return get<CardValueType::array>();
    case CardValueType::progress:
        return get<CardValueType::progress>();
    case CardValueType::status:
        // Only the label is written; reading it back takes the level from the label's keywords
        // again.
        return get<CardValueType::status>().label;
    case CardValueType::image:
        return get<CardValueType::image>();
    case CardValueType::message:
        return get<CardValueType::message>();
    case CardValueType::map:
        return get<CardValueType::map>().toJson();
    case CardValueType::timer:
        return get<CardValueType::timer>().toJson();
    case CardValueType::gauge:
        return get<CardValueType::gauge>().toJson();
    case CardValueType::link:
        return get<CardValueType::link>().toJson();
    case CardValueType::list:
        return listJson(get<CardValueType::list>());
    case CardValueType::qrcode:
        return get<CardValueType::qrcode>();
    case CardValueType::code:
        return get<CardValueType::code>().toJson();
    case CardValueType::log:
        return listJson(get<CardValueType::log>());
    case CardValueType::statusGroup:
        return get<CardValueType::statusGroup>().toJson();
    case CardValueType::avatarGroup:
        return get<CardValueType::avatarGroup>().toJson();
    case CardValueType::metricDelta:
        return get<CardValueType::metricDelta>().toJson();
    case CardValueType::table:
        return get<CardValueType::table>().toJson();
    case CardValueType::checklist:
        return listJson(get<CardValueType::checklist>());
    case CardValueType::pipeline:
        return get<CardValueType::pipeline>().toJson();
    case CardValueType::menu:
        return get<CardValueType::menu>().toJson();
    case CardValueType::stages:
        return get<CardValueType::stages>().toJson();
    }
    // Reached only for a value outside the listed kinds; it writes the empty text.
    return Json(std::string());
}

} // namespace quillpane
