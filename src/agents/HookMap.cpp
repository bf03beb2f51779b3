/*
 * Reads and edits the "hooks" member of a settings JSON value. A "hooks" value counts as editable
 * only when it is an object, and an event's value only when it is an array of objects: removal and
 * the queries skip other shapes, appendToEach replaces them, and keyOfAnotherType reports them so
 * an installer can refuse before writing.
 */
#include "agents/HookMap.h"

#include "model/Json.h"

#include <algorithm>

namespace quillpane {

bool HookMap::isArrayOfObjects(const Json &value)
{
    // An empty array counts, since all_of is true for no elements.
    return value.is_array() && std::all_of(value.begin(), value.end(), [](const Json &e) { return e.is_object(); });
}

Json HookMap::of(const Json &settings)
{
    const auto it = settings.find("hooks");
    // Returns a copy; the caller edits it and stores it back.
    return it != settings.end() && it->is_object() ? *it : Json::object();
}

void HookMap::removeOwnEntries(Json &hooks, std::span<const char *const> events, const IsOwnEntry &isOwn)
{
    for (const char *event : events) {
        // Once every event is gone there is nothing left to find.
        if (hooks.empty())
            return;
        const auto it = hooks.find(event);
        // An event of another shape is left exactly as it is.
        if (it == hooks.end() || !isArrayOfObjects(*it))
            continue;
        Json kept = Json::array();
        for (const Json &entry : *it) {
            if (!isOwn(entry))
                kept.push_back(entry);
        }
        // For example [own] leaves nothing and the event key is erased, while [own, other] becomes
        // [other].
        if (kept.empty())
            hooks.erase(event);
        else
            *it = std::move(kept);
    }
}

void HookMap::appendToEach(Json &hooks, std::span<const char *const> events, const Json &entry)
{
    for (const char *event : events) {
        // operator[] creates a missing event as null, which is no array and so becomes a new empty
        // array.
        Json &entries = hooks[event];
        if (!isArrayOfObjects(entries))
            entries = Json::array();
        entries.push_back(entry);
    }
}

bool HookMap::hasOwnEntry(const Json &hooks, std::span<const char *const> events, const IsOwnEntry &isOwn)
{
    for (const char *event : events) {
        const auto it = hooks.find(event);
        if (it != hooks.end() && isArrayOfObjects(*it) && std::any_of(it->begin(), it->end(), isOwn))
            return true;
    }
    return false;
}

bool HookMap::settingsHaveOwnEntry(const Json &settings, std::span<const char *const> events,
                                   const IsOwnEntry &isOwn)
{
    const auto it = settings.find("hooks");
    return it != settings.end() && it->is_object() && hasOwnEntry(*it, events, isOwn);
}

bool HookMap::removeOwnEntriesFromSettings(Json &settings, std::span<const char *const> events,
                                           const IsOwnEntry &isOwn)
{
    const auto it = settings.find("hooks");
    if (it == settings.end() || !it->is_object())
        return false;
    removeOwnEntries(*it, events, isOwn);
    // Returns true even when no own entry was found, as long as "hooks" was an object.
    if (it->empty())
        settings.erase(it);
    return true;
}

std::optional<std::string> HookMap::keyOfAnotherType(const Json &settings, std::span<const char *const> events)
{
    const auto hooks = settings.find("hooks");
    if (hooks == settings.end())
        return std::nullopt;
    // A "hooks" member of another type is the whole conflict, so the events are not looked at.
    if (!hooks->is_object())
        return "hooks";
    for (const char *event : events) {
        const auto it = hooks->find(event);
        if (it != hooks->end() && !isArrayOfObjects(*it))
            return std::string("hooks.") + event;
    }
    return std::nullopt;
}

bool HookMap::textMemberHas(const Json &object, const char *key, std::string_view needle, bool exact)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return false;
    const std::string &text = it->get_ref<const std::string &>();
    // A member that is missing or not a string never matches.
    return exact ? text == needle : text.find(needle) != std::string::npos;
}

} // namespace quillpane
