/*
 * Provides the readers that pull typed members, arrays and text out of pushed values, and the
 * per-entry parsers built on them for markers, list rows, log lines, services, users, table rows,
 * tasks, menu items, stages and checklist rows. A member of the wrong kind is treated as absent,
 * so parsers fill defaults or unset fields instead of failing. Parsers returning an optional
 * reject entries that lack a required key. The Aliases and AvatarForm arguments decide which
 * fallback keys a parser tries.
 */
#include "model/PushValueParsers.h"

#include "model/Json.h"
#include "model/PipelineTaskStatus.h"
#include "model/ServiceStatus.h"
#include "model/Text.h"
#include "model/Uuid.h"

#include <array>
#include <utility>

namespace quillpane::pushvalue {

const AnyCodable *memberAt(const Object &object, std::string_view key)
{
    // The returned pointer refers into `object` and stays valid only while that object lives
    // unchanged.
    auto it = object.find(key);
    return it == object.end() ? nullptr : &it->second;
}

namespace {

// The member's value when it is present with the kind `as` selects.
template<typename T>
std::optional<T> memberAs(const Object &object, std::string_view key, const T *(AnyCodable::*as)() const)
{
    const AnyCodable *v = memberAt(object, key);
    // The accessor gives null for any other kind, so a string member read as a number yields
    // nullopt, the same as a missing key.
    const T *value = v ? (v->*as)() : nullptr;
    if (!value)
        return std::nullopt;
    return *value;
}

} // namespace

std::optional<std::string> textAt(const Object &object, std::string_view key)
{
    return memberAs(object, key, &AnyCodable::string);
}

std::optional<double> numberAt(const Object &object, std::string_view key)
{
    return memberAs(object, key, &AnyCodable::number);
}

std::optional<std::int64_t> integerAt(const Object &object, std::string_view key)
{
    return memberAs(object, key, &AnyCodable::integer);
}

std::optional<bool> boolAt(const Object &object, std::string_view key)
{
    return memberAs(object, key, &AnyCodable::boolean);
}

std::optional<double> numberOrInteger(const AnyCodable &value)
{
    // A double is taken before an integer. Strings are never parsed, so "5" gives nullopt.
    if (const double *d = value.number())
        return *d;
    if (const std::int64_t *i = value.integer())
        return static_cast<double>(*i);
    return std::nullopt;
}

std::optional<double> numberOrIntegerAt(const Object &object, std::string_view key)
{
    const AnyCodable *v = memberAt(object, key);
    return v ? numberOrInteger(*v) : std::nullopt;
}

std::optional<std::vector<const Object *>> arrayOfObjects(const AnyCodable &value)
{
    const Array *array = value.array();
    if (!array)
        return std::nullopt;
    std::vector<const Object *> out;
    out.reserve(array->size());
    // All or nothing: a single non-object element gives nullopt, while an empty array gives an
    // empty list, which callers treat as present.
    for (const auto &element : *array) {
        const Object *object = element.object();
        if (!object)
            return std::nullopt;
        out.push_back(object);
    }
    return out;
}

std::optional<std::vector<std::string>> arrayOfTexts(const AnyCodable &value)
{
    const Array *array = value.array();
    if (!array)
        return std::nullopt;
    std::vector<std::string> out;
    out.reserve(array->size());
    // Same all-or-nothing rule as arrayOfObjects, applied to strings.
    for (const auto &element : *array) {
        const std::string *s = element.string();
        if (!s)
            return std::nullopt;
        out.push_back(*s);
    }
    return out;
}

std::string textForm(const AnyCodable &value)
{
    switch (value.kind()) {
    case AnyCodable::Kind::String:
        return *value.string();
    case AnyCodable::Kind::Integer:
        return std::to_string(*value.integer());
    case AnyCodable::Kind::Double:
        return text::shortestDouble(*value.number());
    case AnyCodable::Kind::Bool:
        return *value.boolean() ? "true" : "false";
    // Null, arrays and objects are described through their JSON form.
    default:
        return json::describe(toJson(value));
    }
}

std::vector<double> doubleArrayFromValue(const AnyCodable &value)
{
    std::vector<double> out;
    const Array *array = value.array();
    if (!array)
        return out;
    out.reserve(array->size());
    // Lenient, unlike arrayOfObjects: non-numeric elements are skipped, so [1, "x", 2.5] gives [1,
    // 2.5]. A non-array gives an empty list.
    for (const auto &element : *array)
        if (auto d = numberOrInteger(element))
            out.push_back(*d);
    return out;
}

std::optional<UserPresence> userPresenceFromKeyword(std::string_view text)
{
    static constexpr std::array<std::pair<std::string_view, UserPresence>, 7> kWords { {
        { "active", UserPresence::active },
        { "online", UserPresence::active },
        { "away", UserPresence::away },
        { "idle", UserPresence::away },
        { "busy", UserPresence::busy },
        { "dnd", UserPresence::busy },
        { "offline", UserPresence::offline },
    } };
    // Lowercasing first makes "Online" match "online". An unknown word gives nullopt, which leaves
    // a user's presence unset.
    const std::string lower = text::toLower(text);
    for (const auto &[word, presence] : kWords)
        if (lower == word)
            return presence;
    return std::nullopt;
}

std::optional<MapMarker> mapMarkerFromDictionary(const Object &object)
{
    // Whole-degree coordinates arrive as integers; taking them too keeps a pin at 52,13
    // from vanishing.
    auto lat = numberOrIntegerAt(object, "lat");
    auto lng = numberOrIntegerAt(object, "lng");
    // Both coordinates are required. parseAll drops a rejected marker, and the others in the list
    // remain.
    if (!lat || !lng)
        return std::nullopt;
    MapMarker m;
    m.lat = *lat;
    m.lng = *lng;
    m.label = textAt(object, "label");
    m.icon = textAt(object, "icon");
    m.color = textAt(object, "color");
    return m;
}

ListItemData listItemFromDictionary(const Object &object)
{
    ListItemData item;
    item.text = textAt(object, "text").value_or(std::string());
    item.subtitle = textAt(object, "subtitle");
    item.icon = textAt(object, "icon");
    item.color = textAt(object, "color");
    item.url = textAt(object, "url");
    // "link" is read only when "url" is absent or not a string.
    if (!item.url)
        item.url = textAt(object, "link");
    return item;
}

LogAvatar logAvatarFromDictionary(const Object &object, AvatarForm form)
{
    LogAvatar a;
    std::optional<std::string> identifier;
    // Log badges try "identifier" before "id"; assignees read "id" alone. When neither is found,
    // the identifier is an empty string.
    if (form == AvatarForm::log)
        identifier = textAt(object, "identifier");
    if (!identifier)
        identifier = textAt(object, "id");
    a.identifier = identifier.value_or(std::string());
    a.color = textAt(object, "color");
    a.avatar = textAt(object, "avatar");
    return a;
}

LogEntry logEntryFromDictionary(const Object &object)
{
    LogEntry e;
    e.message = textAt(object, "message").value_or(std::string());
    e.timestamp = textAt(object, "timestamp");
    e.level = textAt(object, "level");
    e.tag = textAt(object, "tag");
    e.tagColor = textAt(object, "tagColor");
    auto badge = [&object](std::string_view key) -> std::optional<LogAvatar> {
        const AnyCodable *v = memberAt(object, key);
        // Only object members become badges; a string under "from" or "to" is ignored.
        if (!v || !v->object())
            return std::nullopt;
        return logAvatarFromDictionary(*v->object(), AvatarForm::log);
    };
    e.from = badge("from");
    e.to = badge("to");
    return e;
}

StatusGroupItem statusGroupItemFromDictionary(const Object &object, Aliases aliases)
{
    StatusGroupItem s;
    auto label = textAt(object, "label");
    // With accepted aliases, "name" stands in for a missing "label".
    if (!label && aliases == Aliases::accepted)
        label = textAt(object, "name");
    s.label = label.value_or(std::string());
    // A missing or non-string status is read as the keyword "unknown".
    s.status = serviceStatusFromKeyword(textAt(object, "status").value_or("unknown"));
    s.message = textAt(object, "message");
    s.url = textAt(object, "url");
    return s;
}

AvatarUser avatarUserFromDictionary(const Object &object)
{
    AvatarUser u;
    u.name = textAt(object, "name").value_or(std::string());
    u.avatar = textAt(object, "avatar");
    u.initials = textAt(object, "initials");
    if (auto status = textAt(object, "status"))
        u.status = userPresenceFromKeyword(*status);
    u.role = textAt(object, "role");
    u.color = textAt(object, "color");
    return u;
}

TableColumn tableColumnFromDictionary(const Object &object)
{
    TableColumn c;
    c.key = textAt(object, "key").value_or(std::string());
    c.label = textAt(object, "label");
    c.align = textAt(object, "align");
    c.width = textAt(object, "width");
    return c;
}

// Each call gives the row a new random id, so parsing the same row twice gives two different ids.
TableRow tableRowFromDictionary(const Object &object)
{
    TableRow row;
    row.id = Uuid::random();
    const AnyCodable *cells = memberAt(object, "cells");
    if (!cells || !cells->object())
        return row;
    // Object cells carry value, color, icon and badge. A string cell is its value alone. Cells of
    // other kinds, numbers included, are skipped.
    for (const auto &[key, member] : *cells->object()) {
        if (const Object *cell = member.object()) {
            row.cells.insert_or_assign(key,
                                       TableCell { textAt(*cell, "value").value_or(std::string()),
                                                   textAt(*cell, "color"), textAt(*cell, "icon"),
                                                   boolAt(*cell, "badge") });
        } else if (const std::string *text = member.string()) {
            row.cells.insert_or_assign(key, TableCell { *text, {}, {}, {} });
        }
    }
    return row;
}

TableRow tableRowFromArray(const Array &cells)
{
    TableRow row;
    row.id = Uuid::random();
    for (std::size_t i = 0; i < cells.size(); ++i)
        row.cells.insert_or_assign("col" + std::to_string(i), TableCell { textForm(cells[i]), {}, {}, {} });
    return row;
}

PipelineTask pipelineTaskFromDictionary(const Object &object)
{
    PipelineTask t;
    t.taskId = textAt(object, "id");
    t.title = textAt(object, "title").value_or(std::string());
    // A missing or non-string status is read as the keyword "queued".
    t.status = pipelineTaskStatusFromKeyword(textAt(object, "status").value_or("queued"));
    // Whole numbers arrive as integers; a finished task's progress of 1 must not vanish.
    t.progress = numberOrIntegerAt(object, "progress");
    if (const AnyCodable *assignees = memberAt(object, "assignees")) {
        // Assignees are kept only when every entry is an object; otherwise the field stays unset.
        // Each assignee is read by "id" only.
        if (auto objects = arrayOfObjects(*assignees)) {
            std::vector<LogAvatar> list;
            list.reserve(objects->size());
            for (const Object *a : *objects)
                list.push_back(logAvatarFromDictionary(*a, AvatarForm::assignee));
            t.assignees = std::move(list);
        }
    }
    t.meta = textAt(object, "meta");
    t.eta = textAt(object, "eta");
    t.url = textAt(object, "url");
    return t;
}

MenuItemData menuItemFromDictionary(const Object &object, Aliases aliases)
{
    MenuItemData m;
    auto title = textAt(object, "title");
    // Only with accepted aliases do "label" and "action" stand in for "title" and "href".
    if (!title && aliases == Aliases::accepted)
        title = textAt(object, "label");
    m.title = title.value_or(std::string());
    m.value = textAt(object, "value");
    m.icon = textAt(object, "icon");
    m.color = textAt(object, "color");
    m.href = textAt(object, "href");
    if (!m.href && aliases == Aliases::accepted)
        m.href = textAt(object, "action");
    m.font = textAt(object, "font");
    m.size = integerAt(object, "size");
    m.length = integerAt(object, "length");
    // Every flag defaults to false and submenuLevel to 0, so a bare {"title": "x"} gives a plain
    // top-level item.
    m.submenuLevel = integerAt(object, "submenuLevel").value_or(0);
    m.isDisabled = boolAt(object, "isDisabled").value_or(false);
    m.isAlternate = boolAt(object, "isAlternate").value_or(false);
    m.isSeparator = boolAt(object, "isSeparator").value_or(false);
    m.showInMenuBarOnly = boolAt(object, "showInMenuBarOnly").value_or(false);
    return m;
}

std::optional<StageItem> stageItemFromDictionary(const Object &object)
{
    // A stage without a string "name" is rejected. Its status defaults to "pending".
    auto name = textAt(object, "name");
    if (!name)
        return std::nullopt;
    StageItem s;
    s.name = std::move(*name);
    s.status = textAt(object, "status").value_or("pending");
    s.label = textAt(object, "label");
    s.icon = textAt(object, "icon");
    s.color = textAt(object, "color");
    return s;
}

std::optional<ChecklistItem> checklistItemFromDictionary(const Object &object)
{
    // A row without a string "text" is rejected. "completed" defaults to false.
    auto text = textAt(object, "text");
    if (!text)
        return std::nullopt;
    return ChecklistItem { std::move(*text), boolAt(object, "completed").value_or(false) };
}

} // namespace quillpane::pushvalue
