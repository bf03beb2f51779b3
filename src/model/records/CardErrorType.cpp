/*
 * Maps each CardErrorType case to its case-name text through one table, and that table serves the
 * raw-value lookups, the case list and JSON reading and writing alike.
 */
#include "model/records/CardErrorType.h"

#include "model/records/EnumText.h"

namespace quillpane {

namespace {
// Nine rows, one per enumerator, listed in declaration order, which is the order the header
// promises for allCardErrorTypes.
constexpr enumtext::Table<CardErrorType, 9> kTable { {
    { CardErrorType::offline, "offline" },
    { CardErrorType::unavailable, "unavailable" },
    { CardErrorType::invalidURL, "invalidURL" },
    { CardErrorType::timeout, "timeout" },
    { CardErrorType::parseError, "parseError" },
    { CardErrorType::serverError, "serverError" },
    { CardErrorType::authenticationError, "authenticationError" },
    { CardErrorType::jsonPathError, "jsonPathError" },
    { CardErrorType::unknown, "unknown" },
} };
} // namespace

std::string_view rawValue(CardErrorType value)
{
    return enumtext::toText(kTable, value);
}

std::optional<CardErrorType> cardErrorTypeFromRawValue(std::string_view text)
{
    return enumtext::fromText(kTable, text);
}

const std::vector<CardErrorType> &allCardErrorTypes()
{
    // A function-local static, so it is built once on first call and the returned reference stays
    // valid for the rest of the program.
    static const std::vector<CardErrorType> cases = enumtext::allCases(kTable);
    return cases;
}

Json toJson(CardErrorType value)
{
    return Json(rawValue(value));
}

CardErrorType cardErrorTypeFromJson(const Json &value, const std::string &path)
{
    // Uses the same table as rawValue, so text written by toJson reads back to the same case.
    return enumtext::fromJson(kTable, value, path, "CardErrorType");
}

} // namespace quillpane
