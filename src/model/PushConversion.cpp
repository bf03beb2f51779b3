// Pushed values into card values, for PushItem::toCardData and PushData::toCardItems.
//
// The bare-value path reads most kinds as an item does, but takes none of the older alias keys
// and reads a few kinds more narrowly; `Road` marks where the two differ.

#include "model/PushConversion.h"

#include "model/PushValueParsers.h"
#include "model/StatusLevel.h"

namespace quillpane {

namespace {

using namespace pushvalue;

// Chooses between the two reading paths. The item path lets older alias keys stand in for the
// usual ones and passes the item's own level to the status kind. The bare-value path uses the
// plain keys only. Some kinds also differ by path: gauge, message, qrcode, map, menu, stages and
// table each take different shapes depending on the path.
enum class Road { item, bareValue };

// Below this a timer target is a number of seconds from now; from it on, an absolute time.
constexpr double kRelativeTimerLimit = 1'000'000'000.0;

// Converts the clock's current time into fractional seconds since that clock's epoch, the same
// scale an absolute timer target uses.
double secondsSinceEpoch(const Clock &clock)
{
    return std::chrono::duration<double>(clock.now().time_since_epoch()).count();
}

// The objects under `key` when that member is an array of objects.
std::optional<std::vector<const Object *>> objectsAt(const Object &object, std::string_view key)
{
    // A missing key and a member that is not an all-object array both give nullopt, so callers
    // cannot tell the two apart.
    const AnyCodable *v = memberAt(object, key);
    return v ? arrayOfObjects(*v) : std::nullopt;
}

// The entries of a collection kind: the array of objects under `key` of an object value,
// else (when the bare form is allowed) the value itself as an array of objects.
std::optional<std::vector<const Object *>> entries(const AnyCodable &value, std::string_view key,
                                                   bool bareArray)
{
    // An object without a usable `key` falls through. Since an object is never an array, it then
    // ends at nullopt even when `bareArray` is set.
    if (const Object *object = value.object())
        if (auto list = objectsAt(*object, key))
            return list;
    if (bareArray)
        return arrayOfObjects(value);
    return std::nullopt;
}

// Parsers come in two shapes, chosen at compile time. Those returning optional<T> drop the entries
// they reject; those returning T keep every entry. For example, three marker objects of which one
// lacks "lat" give two markers.
template<typename T, typename Parse>
std::vector<T> parseAll(const std::vector<const Object *> &objects, Parse parse)
{
    std::vector<T> out;
    out.reserve(objects.size());
    for (const Object *o : objects) {
        if constexpr (std::is_same_v<decltype(parse(*o)), std::optional<T>>) {
            if (auto parsed = parse(*o))
                out.push_back(std::move(*parsed));
        } else {
            out.push_back(parse(*o));
        }
    }
    return out;
}

// On the item path an object value gives its label from "text" and its level from "level", falling
// back to the item's level. Any other value gives its label as text. The bare path never has a
// level word, so a bare "error" takes its level only from the keyword lookup on its label.
CardValue statusValue(const AnyCodable &value, const std::optional<std::string> &itemLevel, Road road)
{
    std::string label;
    std::optional<std::string> levelWord;
    const Object *object = value.object();
    if (road == Road::item && object) {
        label = textAt(*object, "text").value_or(std::string());
        levelWord = textAt(*object, "level");
        if (!levelWord)
            levelWord = itemLevel;
    } else {
        label = textForm(value);
        if (road == Road::item)
            levelWord = itemLevel;
    }
    // A level word that statusLevelFromRawValue does not recognise is treated like an absent one:
    // the level then comes from the label's keyword.
    std::optional<StatusLevel> level = levelWord ? statusLevelFromRawValue(*levelWord) : std::nullopt;
    return CardValue::status(label, level ? *level : statusLevelFromKeyword(label));
}

// A target below the limit counts as seconds from now. For example, an object {"target": 300}
// becomes now plus 300, while 1.7e9 is kept as an absolute time. In an object, only targets above
// zero are shifted, and only when mode is absent or "countdown". A bare number has no mode and is
// checked only against the upper limit. A value that is neither an object nor a number leaves the
// target at 0.
TimerData timerData(const AnyCodable &value, const Clock &clock)
{
    TimerData t;
    if (const Object *object = value.object()) {
        t.target = numberOrIntegerAt(*object, "target").value_or(0);
        t.mode = textAt(*object, "mode");
        t.format = textAt(*object, "format");
        if ((!t.mode || *t.mode == "countdown") && t.target > 0 && t.target < kRelativeTimerLimit)
            t.target += secondsSinceEpoch(clock);
    } else if (auto n = numberOrInteger(value)) {
        t.target = *n < kRelativeTimerLimit ? *n + secondsSinceEpoch(clock) : *n;
    }
    return t;
}

// On the bare path "current" is never read, so {"current": 5} gives a gauge at 0. A bare number
// sets only the value and leaves max, min and unit unset.
GaugeData gaugeData(const AnyCodable &value, Road road)
{
    GaugeData g;
    if (const Object *object = value.object()) {
        // Doubles first under either key, then integers: "value" 2.5 beats "current" 2.
        std::optional<double> v = numberAt(*object, "value");
        if (!v && road == Road::item)
            v = numberAt(*object, "current");
        if (!v)
            if (auto i = integerAt(*object, "value"))
                v = static_cast<double>(*i);
        if (!v && road == Road::item)
            if (auto i = integerAt(*object, "current"))
                v = static_cast<double>(*i);
        g.value = v.value_or(0);
        g.max = numberOrIntegerAt(*object, "max");
        g.min = numberOrIntegerAt(*object, "min");
        g.unit = textAt(*object, "unit");
    } else if (auto n = numberOrInteger(value)) {
        g.value = *n;
    }
    return g;
}

// An array made only of objects gives full rows. An array made only of strings gives rows that
// carry text alone. Mixed arrays and non-arrays give no rows.
std::vector<ListItemData> listRows(const AnyCodable &value)
{
    if (auto objects = arrayOfObjects(value))
        return parseAll<ListItemData>(*objects, listItemFromDictionary);
    std::vector<ListItemData> rows;
    if (auto texts = arrayOfTexts(value))
        for (auto &t : *texts)
            rows.push_back(ListItemData { std::move(t), {}, {}, {}, {} });
    return rows;
}

// Accepted aliases on the item path let a service's "name" stand in for its "label". An object
// whose "services" is missing or not all objects gives empty data, and its showLabels and compact
// flags are left unread.
StatusGroupData statusGroupData(const AnyCodable &value, Road road)
{
    const Aliases aliases = road == Road::item ? Aliases::accepted : Aliases::plain;
    auto parse = [aliases](const Object &o) {
        return statusGroupItemFromDictionary(o, aliases);
    };
    StatusGroupData d;
    if (const Object *object = value.object()) {
        if (auto services = objectsAt(*object, "services")) {
            d.services = parseAll<StatusGroupItem>(*services, parse);
            d.showLabels = boolAt(*object, "showLabels");
            d.compact = boolAt(*object, "compact");
        }
    } else if (auto services = arrayOfObjects(value)) {
        d.services = parseAll<StatusGroupItem>(*services, parse);
    }
    return d;
}

// Reads the same way on both paths. The display options are read only when "users" is an array of
// objects; a bare array gives users with every option unset.
AvatarGroupData avatarGroupData(const AnyCodable &value)
{
    AvatarGroupData d;
    if (const Object *object = value.object()) {
        if (auto users = objectsAt(*object, "users")) {
            d.users = parseAll<AvatarUser>(*users, avatarUserFromDictionary);
            d.maxDisplay = integerAt(*object, "maxDisplay");
            d.showNames = boolAt(*object, "showNames");
            d.showPresence = boolAt(*object, "showPresence");
            d.size = textAt(*object, "size");
        }
    } else if (auto users = arrayOfObjects(value)) {
        d.users = parseAll<AvatarUser>(*users, avatarUserFromDictionary);
    }
    return d;
}

// Only "current" defaults, to 0; every other figure stays unset when absent. The sparkline is read
// only when it is an array, and its non-numeric elements are dropped.
MetricDeltaData metricDeltaData(const AnyCodable &value)
{
    MetricDeltaData d;
    if (const Object *object = value.object()) {
        d.current = numberOrIntegerAt(*object, "current").value_or(0);
        d.previous = numberOrIntegerAt(*object, "previous");
        d.delta = numberOrIntegerAt(*object, "delta");
        d.deltaPercent = numberOrIntegerAt(*object, "deltaPercent");
        d.format = textAt(*object, "format");
        d.period = textAt(*object, "period");
        d.showPercent = boolAt(*object, "showPercent");
        d.invertColors = boolAt(*object, "invertColors");
        d.suffix = textAt(*object, "suffix");
        if (const AnyCodable *sparkline = memberAt(*object, "sparkline"); sparkline && sparkline->array())
            d.sparkline = doubleArrayFromValue(*sparkline);
    } else if (auto n = numberOrInteger(value)) {
        d.current = *n;
    }
    return d;
}

// Any value that is not an object gives an empty table.
TableData tableData(const AnyCodable &value, Road road)
{
    TableData t;
    const Object *object = value.object();
    if (!object)
        return t;
    if (auto columns = objectsAt(*object, "columns")) {
        t.columns = parseAll<TableColumn>(*columns, tableColumnFromDictionary);
    } else if (road == Road::bareValue) {
        if (const AnyCodable *headers = memberAt(*object, "headers"))
            if (auto texts = arrayOfTexts(*headers))
                for (std::size_t i = 0; i < texts->size(); ++i)
                    t.columns.push_back(TableColumn { "col" + std::to_string(i), (*texts)[i], {}, {} });
    }
    if (auto rows = objectsAt(*object, "rows")) {
        t.rows = parseAll<TableRow>(*rows, tableRowFromDictionary);
    } else if (road == Road::bareValue) {
        const AnyCodable *rows = memberAt(*object, "rows");
        const Array *outer = rows ? rows->array() : nullptr;
        // All rows must be arrays: a single object or string among them drops every row. An empty
        // "rows" array never reaches this branch, because it already counts as an empty array of
        // objects.
        bool allArrays = outer != nullptr;
        if (outer)
            for (const auto &row : *outer)
                allArrays = allArrays && row.array() != nullptr;
        if (allArrays)
            for (const auto &row : *outer)
                t.rows.push_back(tableRowFromArray(*row.array()));
    }
    t.showHeader = boolAt(*object, "showHeader");
    t.striped = boolAt(*object, "striped");
    t.compact = boolAt(*object, "compact");
    t.maxRows = integerAt(*object, "maxRows");
    return t;
}

// Without an object holding a "tasks" array of objects, the result is empty and none of the
// display options are read.
PipelineData pipelineData(const AnyCodable &value)
{
    PipelineData d;
    const Object *object = value.object();
    if (!object)
        return d;
    auto tasks = objectsAt(*object, "tasks");
    if (!tasks)
        return d;
    d.tasks = parseAll<PipelineTask>(*tasks, pipelineTaskFromDictionary);
    d.showProgress = boolAt(*object, "showProgress");
    d.showEta = boolAt(*object, "showEta");
    d.maxDisplay = integerAt(*object, "maxDisplay");
    d.summary = textAt(*object, "summary");
    return d;
}

// A bare array of items is taken only on the item path. headerItemCount defaults to 0 only when
// "items" was found.
MenuData menuData(const AnyCodable &value, Road road)
{
    const Aliases aliases = road == Road::item ? Aliases::accepted : Aliases::plain;
    auto parse = [aliases](const Object &o) {
        return menuItemFromDictionary(o, aliases);
    };
    MenuData d;
    if (const Object *object = value.object()) {
        if (auto items = objectsAt(*object, "items")) {
            d.items = parseAll<MenuItemData>(*items, parse);
            d.headerItemCount = integerAt(*object, "headerItemCount").value_or(0);
            d.compact = boolAt(*object, "compact");
        }
    } else if (road == Road::item) {
        if (auto items = arrayOfObjects(value))
            d.items = parseAll<MenuItemData>(*items, parse);
    }
    return d;
}

// Unlike menu, the bare array form here is taken only on the bare-value path. Stages without a
// "name" are dropped.
StagesData stagesData(const AnyCodable &value, Road road)
{
    StagesData d;
    if (const Object *object = value.object()) {
        if (auto stages = objectsAt(*object, "stages")) {
            d.stages = parseAll<StageItem>(*stages, stageItemFromDictionary);
            d.showConnectors = boolAt(*object, "showConnectors");
            d.showLabels = boolAt(*object, "showLabels");
            d.vertical = boolAt(*object, "vertical");
            d.summary = textAt(*object, "summary");
        }
    } else if (road == Road::bareValue) {
        if (auto stages = arrayOfObjects(value))
            d.stages = parseAll<StageItem>(*stages, stageItemFromDictionary);
    }
    return d;
}

// The value of one kind, read from a pushed value along one road.
CardValue readValue(CardValueType kind, const AnyCodable &value, const std::optional<std::string> &itemLevel,
                    Road road, const Clock &clock)
{
    // Looked up once for the cases below; each is null when the value has another kind.
    const Object *object = value.object();
    const std::string *text = value.string();
    switch (kind) {
    case CardValueType::text:
        return CardValue::text(textForm(value));
    case CardValueType::number:
        // A non-numeric value, including a numeric string such as "5", reads as 0; progress below
        // reads the same way.
        return CardValue::number(numberOrInteger(value).value_or(0));
    case CardValueType::array:
        return CardValue::array(doubleArrayFromValue(value));
    case CardValueType::progress:
        return CardValue::progress(numberOrInteger(value).value_or(0));
    case CardValueType::status:
        return statusValue(value, itemLevel, road);
    case CardValueType::image:
        // Only a string names an image. Any other kind gives an empty source.
        return CardValue::image(text ? *text : std::string());
    case CardValueType::message:
        if (road == Road::item && object)
            return CardValue::message(textAt(*object, "text").value_or(std::string()));
        return CardValue::message(textForm(value));
    case CardValueType::map: {
        MapData map;
        // Markers may come under "markers" in an object. A bare array of marker objects is
        // accepted only on the item path.
        if (auto markers = entries(value, "markers", road == Road::item))
            map.markers = parseAll<MapMarker>(*markers, mapMarkerFromDictionary);
        return CardValue::map(std::move(map));
    }
    case CardValueType::timer:
        return CardValue::timer(timerData(value, clock));
    case CardValueType::gauge:
        return CardValue::gauge(gaugeData(value, road));
    case CardValueType::link: {
        LinkData link;
        if (object) {
            link.url = textAt(*object, "url").value_or(std::string());
            link.label = textAt(*object, "label");
        } else if (text) {
            link.url = *text;
        }
        return CardValue::link(std::move(link));
    }
    case CardValueType::list:
        return CardValue::list(listRows(value));
    case CardValueType::qrcode:
        // On the bare path any value becomes text, so a pushed number 42 encodes "42". On the item
        // path the code comes from an object's "data" or a plain string, and otherwise is empty.
        if (road == Road::bareValue)
            return CardValue::qrcode(textForm(value));
        if (object)
            return CardValue::qrcode(textAt(*object, "data").value_or(std::string()));
        return CardValue::qrcode(text ? *text : std::string());
    case CardValueType::code: {
        CodeData code;
        if (object) {
            code.source = textAt(*object, "source").value_or(std::string());
            code.language = textAt(*object, "language");
        } else if (text) {
            code.source = *text;
        }
        return CardValue::code(std::move(code));
    }
    case CardValueType::log: {
        std::vector<LogEntry> lines;
        // Log and checklist rows must all be objects; a single non-object element leaves no rows
        // at all.
        if (auto objects = arrayOfObjects(value))
            lines = parseAll<LogEntry>(*objects, logEntryFromDictionary);
        return CardValue::log(std::move(lines));
    }
    case CardValueType::statusGroup:
        return CardValue::statusGroup(statusGroupData(value, road));
    case CardValueType::avatarGroup:
        return CardValue::avatarGroup(avatarGroupData(value));
    case CardValueType::metricDelta:
        return CardValue::metricDelta(metricDeltaData(value));
    case CardValueType::table:
        return CardValue::table(tableData(value, road));
    case CardValueType::checklist: {
        std::vector<ChecklistItem> rows;
        if (auto objects = arrayOfObjects(value))
            rows = parseAll<ChecklistItem>(*objects, checklistItemFromDictionary);
        return CardValue::checklist(std::move(rows));
    }
    case CardValueType::pipeline:
        return CardValue::pipeline(pipelineData(value));
    case CardValueType::menu:
        return CardValue::menu(menuData(value, road));
    case CardValueType::stages:
        return CardValue::stages(stagesData(value, road));
    }
    // Reached only for a kind outside the cases above, which is then shown as text.
    return CardValue::text(textForm(value));
}

// A bare value without a usable kind name: numbers, texts and lists of numbers keep their
// shape; anything else is shown as text.
CardValue inferValue(const AnyCodable &value)
{
    // Any array becomes the array kind, with non-numbers dropped. So ["a", 2] gives [2], and an
    // array of texts gives an empty array.
    if (auto n = numberOrInteger(value))
        return CardValue::number(*n);
    if (value.array())
        return CardValue::array(doubleArrayFromValue(value));
    return CardValue::text(textForm(value));
}

} // namespace

CardValue pushedItemValue(CardValueType kind, const AnyCodable &value,
                          const std::optional<std::string> &itemLevel, const Clock &clock)
{
    // The item path, with the item's own level available to the status kind.
    return readValue(kind, value, itemLevel, Road::item, clock);
}

CardValue pushedBareValue(CardValueType kind, const AnyCodable &value, const Clock &clock)
{
    // "text" asks for inference too, so a pushed 42 stays a number.
    if (kind == CardValueType::text)
        return inferValue(value);
    // Every kind except text is read on the bare path, with no item level.
    return readValue(kind, value, std::nullopt, Road::bareValue, clock);
}

} // namespace quillpane
