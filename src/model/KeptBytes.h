#pragma once

// How much a card keeps of a push or a result, as kMaxCardBytes and kMaxAllCardsBytes
// (PushBounds.h) count it: the bytes of every text plus kElementBytes for each item, element,
// member and number. A walk over what is already in memory, without encoding anything, so it is
// cheap enough for every push on the thread that takes it.

#include <cstddef>

namespace quillpane {

class CardFetchResult;
struct PushData;

namespace pushbounds {

// What the card keeps of the push: its items or bare value, with their actions and rules, and
// the card-level texts and actions. Its notification is not kept.
std::size_t keptBytes(const PushData &push);
// What the card keeps of a result: the items of a structured one, the text of a simple one.
std::size_t keptBytes(const CardFetchResult &result);

} // namespace pushbounds

} // namespace quillpane
