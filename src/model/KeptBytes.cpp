/*
 * Estimates how many bytes a card keeps of a push or a fetch result by walking the decoded records
 * already in memory. Each record type has its own of() overload, which adds up its texts and
 * nested parts through sum(), and sum() folds of() over every argument. An empty optional adds
 * nothing, while vectors and maps add kElementBytes for each element or member before adding what
 * that entry holds. Numbers, flags and other scalars add nothing by themselves, so a record costs
 * its texts plus its lists. The two public keptBytes functions choose which parts of a PushData or
 * a CardFetchResult are counted.
 */
#include "model/KeptBytes.h"

#include "model/CardFetchResult.h"
#include "model/PushBounds.h"
#include "model/records/PushData.h"

#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace quillpane::pushbounds {

namespace {

// One overload per kind of part; a part that is neither a text nor a list of parts (a number,
// a flag, an enumeration) costs nothing beyond the element that holds it. Lists count
// kElementBytes for each of their elements, so an element's own count leaves it out.
std::size_t of(const std::string &text)
{
    // The size is in bytes, not characters, so a UTF-8 "é" counts 2.
    return text.size();
}

// Declared before the templates below, which find them by ordinary lookup.
std::size_t of(const AnyCodable &value);
// Every record overload is declared before any definition because they reach one another through
// the templates, and AnyCodable recurses into itself through its array and object.
std::size_t of(const PushNotification &n);
std::size_t of(const ActionOption &option);
std::size_t of(const ActionInput &input);
std::size_t of(const CardAction &action);
std::size_t of(const SingleCondition &condition);
std::size_t of(const DisplayRule &rule);
std::size_t of(const PushItem &item);
std::size_t of(const CardValue::Status &status);
std::size_t of(const MapMarker &marker);
std::size_t of(const MapData &map);
std::size_t of(const TimerData &timer);
std::size_t of(const GaugeData &gauge);
std::size_t of(const LinkData &link);
std::size_t of(const ListItemData &row);
std::size_t of(const CodeData &code);
std::size_t of(const LogAvatar &avatar);
std::size_t of(const LogEntry &entry);
std::size_t of(const StatusGroupItem &service);
std::size_t of(const StatusGroupData &group);
std::size_t of(const AvatarUser &user);
std::size_t of(const AvatarGroupData &group);
std::size_t of(const MetricDeltaData &metric);
std::size_t of(const TableCell &cell);
std::size_t of(const TableRow &row);
std::size_t of(const TableColumn &column);
std::size_t of(const TableData &table);
std::size_t of(const ChecklistItem &row);
std::size_t of(const PipelineTask &task);
std::size_t of(const PipelineData &pipeline);
std::size_t of(const MenuItemData &entry);
std::size_t of(const MenuData &menu);
std::size_t of(const StageItem &stage);
std::size_t of(const StagesData &stages);
std::size_t of(const CardValue &value);
std::size_t of(const CardData &item);
// The three templates are declared here as well, so nested shapes such as a vector of optionals or
// a map of vectors resolve whichever template body is instantiated first.
template<typename T> std::size_t of(const std::optional<T> &part);
template<typename T> std::size_t of(const std::vector<T> &parts);
template<typename K, typename V, typename C> std::size_t of(const std::map<K, V, C> &members);

template<typename T> std::size_t of(const std::optional<T> &part)
{
    // An absent part costs nothing, not even kElementBytes; only entries of a list or map pay
    // that.
    return part ? of(*part) : 0;
}

template<typename T> std::size_t of(const std::vector<T> &parts)
{
    // For example, {"ab", "cde"} costs 2 * kElementBytes + 5, and a vector of ten doubles costs 10
    // * kElementBytes.
    std::size_t bytes = parts.size() * kElementBytes;
    // Arithmetic elements have no of() overload, so the loop is compiled out for them instead of
    // failing to resolve.
    if constexpr (!std::is_arithmetic_v<T>) {
        for (const T &part : parts)
            bytes += of(part);
    }
    return bytes;
}

template<typename K, typename V, typename C> std::size_t of(const std::map<K, V, C> &members)
{
    // Each member pays kElementBytes plus its key's bytes plus its value, so {"k": "vv"} gives
    // kElementBytes + 1 + 2.
    std::size_t bytes = members.size() * kElementBytes;
    for (const auto &[key, member] : members)
        bytes += of(key) + of(member);
    return bytes;
}

template<typename... Texts> std::size_t sum(const Texts &...texts)
{
    // A fold over the arguments, each resolved to its own overload; every caller passes at least
    // one part.
    return (of(texts) + ...);
}

std::size_t of(const AnyCodable &value)
{
    // Only strings, arrays and objects hold text, and numbers, booleans and null fall to the
    // default and cost 0.
    switch (value.kind()) {
    case AnyCodable::Kind::String:
        return value.string()->size();
    case AnyCodable::Kind::Array:
        return of(*value.array());
    case AnyCodable::Kind::Object:
        return of(*value.object());
    default:
        return 0;
    }
}

std::size_t of(const PushNotification &n)
{
    return sum(n.title, n.body, n.subtitle, n.icon, n.emoji, n.sound, n.groupId, n.openURL, n.openCard);
}

std::size_t of(const ActionOption &option)
{
    return sum(option.label, option.value);
}

std::size_t of(const ActionInput &input)
{
    return sum(input.id, input.label, input.placeholder, input.options, input.value);
}

std::size_t of(const CardAction &action)
{
    // exec is held by value and is always counted; only result is optional.
    const ActionExec &exec = action.exec;
    std::size_t bytes = sum(action.id, action.label, action.icon, action.confirm, action.inputs);
    bytes += sum(exec.type, exec.url, exec.method, exec.headers, exec.body, exec.path, exec.args);
    // Of a result, only its message and its notification are counted.
    if (action.result)
        bytes += sum(action.result->message, action.result->notification);
    return bytes;
}

std::size_t of(const SingleCondition &condition)
{
    // Only the compared value is counted; the condition's other members add nothing.
    return of(condition.value);
}

std::size_t of(const DisplayRule &rule)
{
    const RuleAction &a = rule.action;
    // The rule's conditions plus the texts its action would put in place of the item's own.
    return sum(rule.conditions, a.overrideValue, a.overrideIcon, a.overrideEmoji, a.overrideColor);
}

std::size_t of(const PushItem &item)
{
    return sum(item.id, item.title, item.subtitle, item.type, item.value, item.icon, item.emoji, item.color,
            item.iconColor, item.menuBarBackground, item.menuBarText, item.menuBarIcon, item.rightLabel,
            item.format, item.level, item.rules, item.displayMode, item.sparkline, item.sparklineColor,
            item.image, item.actions);
}

// ---- The typed values of a result ----

std::size_t of(const CardValue::Status &status)
{
    return of(status.label);
}

std::size_t of(const MapMarker &marker)
{
    return sum(marker.label, marker.icon, marker.color);
}

std::size_t of(const MapData &map)
{
    return of(map.markers);
}

std::size_t of(const TimerData &timer)
{
    return sum(timer.mode, timer.format);
}

std::size_t of(const GaugeData &gauge)
{
    return of(gauge.unit);
}

std::size_t of(const LinkData &link)
{
    return sum(link.url, link.label);
}

std::size_t of(const ListItemData &row)
{
    return sum(row.text, row.subtitle, row.icon, row.color, row.url);
}

std::size_t of(const CodeData &code)
{
    return sum(code.source, code.language);
}

std::size_t of(const LogAvatar &avatar)
{
    return sum(avatar.identifier, avatar.color, avatar.avatar);
}

std::size_t of(const LogEntry &entry)
{
    return sum(entry.message, entry.timestamp, entry.level, entry.tag, entry.tagColor, entry.from, entry.to);
}

std::size_t of(const StatusGroupItem &service)
{
    return sum(service.label, service.message, service.url);
}

std::size_t of(const StatusGroupData &group)
{
    return of(group.services);
}

std::size_t of(const AvatarUser &user)
{
    return sum(user.name, user.avatar, user.initials, user.role, user.color);
}

std::size_t of(const AvatarGroupData &group)
{
    return sum(group.users, group.size);
}

std::size_t of(const MetricDeltaData &metric)
{
    return sum(metric.format, metric.period, metric.suffix, metric.sparkline);
}

std::size_t of(const TableCell &cell)
{
    return sum(cell.value, cell.color, cell.icon);
}

std::size_t of(const TableRow &row)
{
    return of(row.cells);
}

std::size_t of(const TableColumn &column)
{
    return sum(column.key, column.label, column.align, column.width);
}

std::size_t of(const TableData &table)
{
    return sum(table.columns, table.rows);
}

std::size_t of(const ChecklistItem &row)
{
    return of(row.text);
}

std::size_t of(const PipelineTask &task)
{
    return sum(task.taskId, task.title, task.assignees, task.meta, task.eta, task.url);
}

std::size_t of(const PipelineData &pipeline)
{
    return sum(pipeline.tasks, pipeline.summary);
}

std::size_t of(const MenuItemData &entry)
{
    return sum(entry.title, entry.value, entry.icon, entry.color, entry.href, entry.font);
}

std::size_t of(const MenuData &menu)
{
    return of(menu.items);
}

std::size_t of(const StageItem &stage)
{
    return sum(stage.name, stage.status, stage.label, stage.icon, stage.color);
}

std::size_t of(const StagesData &stages)
{
    return sum(stages.stages, stages.summary);
}

std::size_t of(const CardValue &value)
{
    // The visit calls the overload of whichever alternative the payload variant currently holds.
    return std::visit(
        [](const auto &payload) -> std::size_t {
            // A plain number payload holds no text and costs 0; decay_t strips the const reference
            // so the trait sees the bare type.
            if constexpr (std::is_arithmetic_v<std::decay_t<decltype(payload)>>)
                return 0;
            else
                return of(payload);
        },
        value.payload());
}

std::size_t of(const CardData &item)
{
    return sum(item.id, item.title, item.subtitle, item.value, item.icon, item.emoji, item.color, item.iconColor,
            item.menuBarBackground, item.menuBarText, item.menuBarIcon, item.rightLabel, item.format, item.rules,
            item.displayMode, item.sparkline, item.sparklineColor, item.image, item.actions);
}

} // namespace

std::size_t keptBytes(const PushData &push)
{
    // Each listed part is counted as it stands, so a push that carries both items and a bare value
    // pays for both.
    return sum(push.items, push.value, push.title, push.type, push.format, push.menuBarBackground, push.actions);
}

std::size_t keptBytes(const CardFetchResult &result)
{
    // For a structured result, only its items count, each one as a list element plus its own
    // parts.
    if (const auto *structured = result.asStructured())
        return of(structured->items);
    if (const auto *simple = result.asSimple())
        return of(simple->text);
    // A result that is neither structured nor simple keeps nothing.
    return 0;
}

} // namespace quillpane::pushbounds
