#pragma once

// Pushed values into card values. Values are read leniently: a value of the wrong shape gives
// its kind's empty or zero value, never an error.

#include "model/CardValue.h"
#include "model/CardValueType.h"
#include "model/Clock.h"
#include "model/records/AnyCodable.h"

#include <optional>
#include <string>

namespace quillpane {

// The value of one pushed item. `itemLevel` is the item's own "level", which the status kind
// reads when the value names none.
CardValue pushedItemValue(CardValueType kind, const AnyCodable &value,
                          const std::optional<std::string> &itemLevel, const Clock &clock);

// A push's one bare value. It takes none of the items' older alias keys and reads a few kinds
// more narrowly; the text kind infers numbers and lists of numbers from the value's shape.
CardValue pushedBareValue(CardValueType kind, const AnyCodable &value, const Clock &clock);

} // namespace quillpane
