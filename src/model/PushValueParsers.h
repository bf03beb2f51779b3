#pragma once

// Lenient readers for the rich values of pushed items: one JSON object (held in an
// AnyCodable) into one payload record. Nothing here fails: a member that is absent, null or
// of another kind than asked gives the field's default. Keys match exactly.
//
// Whole JSON numbers arrive as integers (see AnyCodable), so "number" readers that take a
// double alone skip them; numberOrIntegerAt takes both.

#include "model/AvatarUser.h"
#include "model/ChecklistItem.h"
#include "model/ListItemData.h"
#include "model/LogAvatar.h"
#include "model/LogEntry.h"
#include "model/MapMarker.h"
#include "model/MenuItemData.h"
#include "model/PipelineTask.h"
#include "model/StageItem.h"
#include "model/StatusGroupItem.h"
#include "model/TableColumn.h"
#include "model/TableRow.h"
#include "model/UserPresence.h"
#include "model/records/AnyCodable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillpane::pushvalue {

using Object = AnyCodable::Object;
using Array = AnyCodable::Array;

// Member readers: nullopt/nullptr unless the member is present with the asked kind.
std::optional<std::string> textAt(const Object &object, std::string_view key);
std::optional<double> numberAt(const Object &object, std::string_view key); // doubles only
std::optional<std::int64_t> integerAt(const Object &object, std::string_view key);
std::optional<double> numberOrIntegerAt(const Object &object, std::string_view key);
std::optional<bool> boolAt(const Object &object, std::string_view key);
const AnyCodable *memberAt(const Object &object, std::string_view key);

// A double from a double, or an integer converted; nullopt for anything else.
std::optional<double> numberOrInteger(const AnyCodable &value);

// The elements of an array all of which are objects (texts); nullopt when the value is not an
// array or any element is of another kind.
std::optional<std::vector<const Object *>> arrayOfObjects(const AnyCodable &value);
std::optional<std::vector<std::string>> arrayOfTexts(const AnyCodable &value);

// A value as display text: texts unchanged, integers in decimal, doubles in shortest
// round-trip form ("2.5", "1.0"), booleans as "true"/"false", anything else as compact JSON.
std::string textForm(const AnyCodable &value);

// The number and integer elements of an array, in order, as doubles; other elements are
// skipped. Anything but an array gives an empty list.
std::vector<double> doubleArrayFromValue(const AnyCodable &value);

// The presence words of pushed avatars, compared whole after lower-casing.
std::optional<UserPresence> userPresenceFromKeyword(std::string_view text);

// Whether a reader also takes the older alias keys ("name" for a service label, "label" for
// a menu title, "action" for a menu href). Only items take them; bare values do not.
enum class Aliases { accepted, plain };
// A log line's sender/receiver reads "identifier", else "id"; a pipeline assignee "id" only.
enum class AvatarForm { log, assignee };

std::optional<MapMarker> mapMarkerFromDictionary(const Object &object); // none without lat/lng
ListItemData listItemFromDictionary(const Object &object);
LogEntry logEntryFromDictionary(const Object &object);
LogAvatar logAvatarFromDictionary(const Object &object, AvatarForm form);
StatusGroupItem statusGroupItemFromDictionary(const Object &object, Aliases aliases);
AvatarUser avatarUserFromDictionary(const Object &object);
TableColumn tableColumnFromDictionary(const Object &object);
// Both give the row a fresh random id.
TableRow tableRowFromDictionary(const Object &object);
TableRow tableRowFromArray(const Array &cells); // cells "col0", "col1", ...
PipelineTask pipelineTaskFromDictionary(const Object &object);
MenuItemData menuItemFromDictionary(const Object &object, Aliases aliases);
std::optional<StageItem> stageItemFromDictionary(const Object &object); // none without a name
std::optional<ChecklistItem> checklistItemFromDictionary(const Object &object); // none without text

} // namespace quillpane::pushvalue
