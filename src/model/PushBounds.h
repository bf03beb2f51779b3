#pragma once

// What a card keeps of one push, whatever road brought it: HTTP, the WebSocket, MCP, the Unix
// socket, the drop folder, the cloud's realtime rows and remote notifications all end in the
// card store, which keeps a push only as far as these bounds allow. The roads that read a
// push's text leave the excess out as they read it (PushData::parseText), so it never takes
// memory on their way either.
//
// A card shows a few hundred characters of a text, ten rows of a list and the markers of one
// small map; the rest would only cost memory and time in every copy of the value (the tile,
// the panels, the state cache, the widget snapshot) without being seen. So a text is cut (and
// ends with "…"), an array inside a value keeps its first elements, a card its first items, and
// actions as CardAction::kMaxPerList and kMaxPerCard say.

#include <cstddef>
#include <string>
#include <string_view>

namespace quillpane {

class AnyCodable;
struct PushData;

namespace pushbounds {

// Items of one card.
inline constexpr std::size_t kMaxItems = 1000;
// Elements of one array inside a value: list rows, map markers, log lines, table rows, ...
inline constexpr std::size_t kMaxElements = 1000;
// Elements of all the arrays inside one value together, nested ones included.
inline constexpr std::size_t kMaxValueElements = 10000;
// Bytes of one text, a little more than the longest text a view lays out.
inline constexpr std::size_t kMaxTextBytes = 64 * 1024;
// Bytes of one text that is a picture ("data:..."); cut, it no longer decodes and the view
// shows that the picture failed.
inline constexpr std::size_t kMaxPictureBytes = 2 * 1024 * 1024;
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
// order), texts, arrays inside values. A push within them is left as it is.
void apply(PushData &push);
// One value with its texts and arrays cut to the bounds.
AnyCodable bounded(const AnyCodable &value);

} // namespace pushbounds

} // namespace quillpane
