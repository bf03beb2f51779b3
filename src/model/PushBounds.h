#pragma once

// What a card keeps of one push, whatever road brought it: HTTP, the WebSocket, MCP, the Unix
// socket, the drop folder, the cloud's realtime rows and remote notifications all end in the
// card store, which keeps a push only as far as these bounds allow. The roads that read a
// push's text leave the excess out as they read it (PushText), so it never takes memory on
// their way either.
//
// A card shows a few hundred characters of a text, ten rows of a list and the markers of one
// small map; the rest would only cost memory and time in every copy of the value (the tile,
// the panels, the state cache, the widget snapshot) without being seen. So a text is cut (and
// ends with "…"), an array inside a value keeps its first elements, a card its first items and
// actions.
//
// Every bound is written once, in the two tables below: kBounds says how much, kFields says
// where. The card store's check and cut (isWithin, apply) and the readers of a push's text
// (PushText) are driven by both, so a bound changed here is changed on every road.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillpane {

class AnyCodable;
struct PushData;

namespace pushbounds {

// The bounds, by name. A new bound gets a name here and a row in kBounds, in the same place.
enum class Bound : std::uint8_t {
    items,
    listElements,
    valueElements,
    textBytes,
    pictureBytes,
    actionsPerList,
    actionsPerCard,
};

struct BoundRow
{
    Bound bound;
    std::size_t limit;
    std::string_view what;
};

// How much: one row per bound, in the order of Bound.
inline constexpr std::array kBounds {
    BoundRow { Bound::items, 1000, "items of one card" },
    BoundRow { Bound::listElements, 1000,
               "elements of one array inside a value (list rows, map markers, log lines, table rows), "
               "and of an item's sparkline and rules" },
    BoundRow { Bound::valueElements, 10000, "elements of all the arrays inside one value together, nested ones included" },
    BoundRow { Bound::textBytes, 64 * 1024, "bytes of one text, a little more than the longest text a view lays out" },
    BoundRow { Bound::pictureBytes, 2 * 1024 * 1024,
               "bytes of one text that is a picture (\"data:...\"); cut, it no longer decodes and the view "
               "shows that the picture failed" },
    BoundRow { Bound::actionsPerList, 8, "actions of the card's own list, and of each item's" },
    BoundRow { Bound::actionsPerCard, 64, "actions of one card in all: its own first, then its items' in order" },
};

constexpr bool boundsInOrder()
{
    for (std::size_t i = 0; i < kBounds.size(); ++i)
        if (static_cast<std::size_t>(kBounds[i].bound) != i)
            return false;
    return true;
}
static_assert(boundsInOrder(), "kBounds holds one row per Bound, in the order of Bound");

constexpr std::size_t limit(Bound bound)
{
    return kBounds[static_cast<std::size_t>(bound)].limit;
}

// The records of a push whose fields the bounds reach.
enum class Record : std::uint8_t { push, item, notification };

// What a bound does to a field.
enum class Cut : std::uint8_t {
    text, // cut to textLimit, ending with kCutMark
    value, // a free-form value: each text cut as a text, each array its first listElements, all
           // its arrays together valueElements; a member whose key is longer than textBytes is
           // left out
    list, // keeps its first `bound` elements (actions: also within actionsPerCard)
    record, // one record whose own fields have rows
};

// What one element of a list (or the record of a record field) is, as a road reads it.
enum class Element : std::uint8_t { none, item, notification, action, rule, number };

struct Field
{
    Record record;
    std::string_view key; // the field's JSON key
    Cut cut;
    Element element = Element::none; // Cut::list: each element; Cut::record: the record
    Bound bound = Bound::textBytes; // Cut::list: how many elements it keeps
};

constexpr Field text(Record record, std::string_view key)
{
    return { record, key, Cut::text };
}
constexpr Field value(Record record, std::string_view key)
{
    return { record, key, Cut::value };
}
constexpr Field list(Record record, std::string_view key, Element element, Bound bound)
{
    return { record, key, Cut::list, element, bound };
}

// Where: every field of a push that a bound reaches; the others are kept as they are (the card
// identifier, flags, numbers, the contents of actions, rules and diffs). Within a record, rows
// are in the order the card store meets them: the card's own actions come before its items',
// which share what is left of actionsPerCard in order.
inline constexpr std::array kFields {
    text(Record::push, "workspace_id"),
    list(Record::push, "actions", Element::action, Bound::actionsPerList),
    list(Record::push, "items", Element::item, Bound::items),
    value(Record::push, "value"),
    text(Record::push, "title"),
    text(Record::push, "type"),
    text(Record::push, "format"),
    text(Record::push, "menuBarBackground"),
    Field { Record::push, "notification", Cut::record, Element::notification },

    text(Record::notification, "title"),
    text(Record::notification, "body"),
    text(Record::notification, "subtitle"),
    text(Record::notification, "openURL"),

    text(Record::item, "id"),
    text(Record::item, "title"),
    text(Record::item, "subtitle"),
    text(Record::item, "type"),
    value(Record::item, "value"),
    text(Record::item, "icon"),
    text(Record::item, "emoji"),
    text(Record::item, "color"),
    text(Record::item, "iconColor"),
    text(Record::item, "menuBarBackground"),
    text(Record::item, "menuBarText"),
    text(Record::item, "menuBarIcon"),
    text(Record::item, "rightLabel"),
    text(Record::item, "format"),
    text(Record::item, "level"),
    list(Record::item, "rules", Element::rule, Bound::listElements),
    text(Record::item, "displayMode"),
    list(Record::item, "sparkline", Element::number, Bound::listElements),
    text(Record::item, "sparklineColor"),
    text(Record::item, "image"),
    list(Record::item, "actions", Element::action, Bound::actionsPerList),
};

// The row of `record`'s field `key`, or nullptr when no bound reaches it.
constexpr const Field *field(Record record, std::string_view key)
{
    for (const Field &f : kFields)
        if (f.record == record && f.key == key)
            return &f;
    return nullptr;
}

// The names the rest of the program reads the bounds by.
inline constexpr std::size_t kMaxItems = limit(Bound::items);
inline constexpr std::size_t kMaxElements = limit(Bound::listElements);
inline constexpr std::size_t kMaxValueElements = limit(Bound::valueElements);
inline constexpr std::size_t kMaxTextBytes = limit(Bound::textBytes);
inline constexpr std::size_t kMaxPictureBytes = limit(Bound::pictureBytes);
inline constexpr std::size_t kMaxActionsPerList = limit(Bound::actionsPerList);
inline constexpr std::size_t kMaxActionsPerCard = limit(Bound::actionsPerCard);
// What a cut text ends with.
inline constexpr std::string_view kCutMark = "\u2026";

// What cards keep in all, measured by keptBytes (KeptBytes.h): the bytes of every text plus
// kElementBytes for each item, each element of an array or object and each number of a list.
// The bounds above let one push carry far more than a card ever shows (a thousand items of
// 64 KiB texts), so these two bound what the program keeps whatever arrives: a push that would
// take its card past kMaxCardBytes, or all cards together past kMaxAllCardsBytes, is refused
// and the card keeps what it had.
//
// What a real card keeps is far below kMaxCardBytes: a status card holds a few hundred bytes, a
// log of a thousand lines or a table of a thousand rows some hundreds of KiB, and the largest
// single value, a data: picture at kMaxPictureBytes, fits twice with room to spare.
inline constexpr std::size_t kElementBytes = 64;
inline constexpr std::size_t kMaxCardBytes = 4 * 1024 * 1024;
// Room for eight cards at kMaxCardBytes, or thousands of ordinary ones. What is kept is in
// memory once (results are shared), and for a moment once more in each of the state cache's
// and the widget snapshot's writes.
inline constexpr std::size_t kMaxAllCardsBytes = 32 * 1024 * 1024;

// The most bytes `text` may keep: kMaxPictureBytes for a "data:" text, else kMaxTextBytes.
std::size_t textLimit(std::string_view text);
// Whether `text` is past its limit.
inline bool isOverLimit(std::string_view text)
{
    return text.size() > textLimit(text);
}
// Cuts `text` at a character boundary and appends kCutMark, so that it fits its limit; a text
// within its limit stays as it is. Returns whether it was cut.
bool cutText(std::string &text);

// Whether every part of the push is within the bounds (no copy is needed to keep it).
bool isWithin(const PushData &push);
// Cuts the push to the bounds in place: items, actions (the card's first, then its items' in
// order), texts, arrays inside values; the push and each item whose value's entries were cut
// is marked (valueCut), and the items and texts cut are counted in push.cuts. A push within
// them is left as it is.
void apply(PushData &push);
// One value with its texts and arrays cut to the bounds. `entriesCut`, when given, is set when
// the value's entries lost elements: the value itself as an array, or an array that is a
// member of it (a list's rows, a map's markers); it is left alone otherwise.
AnyCodable bounded(const AnyCodable &value, bool *entriesCut = nullptr);

} // namespace pushbounds

} // namespace quillpane
