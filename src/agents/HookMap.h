#pragma once

#include "model/JsonFwd.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quillpane {

// The "hooks" member of an agent's settings: one array of entries per event name. Only the
// events a hook installer names are touched, and of those only the installer's own entries.
class HookMap
{
public:
    using IsOwnEntry = std::function<bool(const Json &entry)>;

    static bool isArrayOfObjects(const Json &value);
    // The settings' "hooks" member when it is an object, else an empty object.
    static Json of(const Json &settings);
    // Drops the own entries of each event; an event left with no entry is removed.
    static void removeOwnEntries(Json &hooks, std::span<const char *const> events, const IsOwnEntry &isOwn);
    // Appends entry to each event's array (an event of another kind becomes a new array).
    static void appendToEach(Json &hooks, std::span<const char *const> events, const Json &entry);
    static bool hasOwnEntry(const Json &hooks, std::span<const char *const> events, const IsOwnEntry &isOwn);
    // The same, on the settings' "hooks" member when it is an object.
    static bool settingsHaveOwnEntry(const Json &settings, std::span<const char *const> events,
                                     const IsOwnEntry &isOwn);
    // Drops the own entries from the settings' "hooks" member, removing it when left empty.
    // False, with nothing changed, when the settings have no "hooks" object.
    static bool removeOwnEntriesFromSettings(Json &settings, std::span<const char *const> events,
                                             const IsOwnEntry &isOwn);
    // The first key an install would have to overwrite because its value is of another type
    // than the one it writes into: "hooks" when that is no object, "hooks.<event>" when an
    // event's value is no list of objects. Nothing when each can be changed in place.
    static std::optional<std::string> keyOfAnotherType(const Json &settings, std::span<const char *const> events);
    // Whether the object's member key is a text containing (or, exact, equal to) needle.
    static bool textMemberHas(const Json &object, const char *key, std::string_view needle, bool exact = false);
};

} // namespace quillpane
