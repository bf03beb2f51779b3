/*
 * Maps each change type to and from its wire text through one three-entry table, so both
 * directions agree; any other text reads as nullopt.
 */
#include "cloud/realtime/RealtimeChangeEvent.h"

#include "model/records/EnumText.h"

namespace quillpane {

namespace {
constexpr enumtext::Table<RealtimeChangeEvent::Type, 3> kTable { {
    { RealtimeChangeEvent::Type::insert, "INSERT" },
    { RealtimeChangeEvent::Type::update, "UPDATE" },
    { RealtimeChangeEvent::Type::deletion, "DELETE" },
} };
} // namespace

std::string_view RealtimeChangeEvent::rawValue(Type type)
{
    return enumtext::toText(kTable, type);
}

std::optional<RealtimeChangeEvent::Type> RealtimeChangeEvent::typeFromRawValue(std::string_view text)
{
    return enumtext::fromText(kTable, text);
}

} // namespace quillpane
