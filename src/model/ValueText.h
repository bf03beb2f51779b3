#pragma once

// The texts of card values: the one-line display text of every kind, the plain text that
// action templates substitute, and the number formats an item's `format` names.
//
// Two kinds of number text are used and never mixed: printf-style ("%.1f" and the like),
// which ignores every locale ("." and no grouping, whatever the process locale is), and
// decimal-style, which follows the context's locale (ICU, grouping, ties to even).

#include "model/CardValue.h"
#include "model/ValueTextContext.h"

#include <string>
#include <string_view>

namespace quillpane {

// The one-line text of any value, e.g. "1,234", "3 items", "2/3 up", "01:05". Never fails.
std::string displayText(const CardValue &value, const ValueTextContext &context);
std::string displayText(const CardValue &value); // current locale and clock

// What card actions substitute for an item's value: the text, "%.0f"/"%.2f" of a number,
// or for the rich kinds the kind's name with its payload in parentheses. Never fails.
std::string plainText(const CardValue &value);

// "1.2M", "-2.5B", "1.5K", "999", "12.5" (printf-style).
std::string compactNumberText(double value);

// "$" for "USD" (any letter case), ...; a code not in the table is its own symbol, as written.
std::string currencySymbolForCode(std::string_view code);

// The texts of a timer at `now` (seconds since 1970) and of a gauge.
std::string timerText(const TimerData &timer, double now);
std::string gaugeText(const GaugeData &gauge);

} // namespace quillpane
