/*
 * Turns a finished script run into a CardFetchResult: time-outs and errors become error results,
 * and successful output is tried in order as a push message, as a looser JSON object with an
 * "items" array, as menu-format text and finally as plain text. Each step falls through to the
 * next when its format does not fit, so any valid, non-blank UTF-8 output yields a non-error
 * result.
 */
#include "sources/ScriptOutput.h"

#include "model/Json.h"
#include "model/Text.h"
#include "model/Uuid.h"
#include "model/records/PushData.h"
#include "sources/RuleEvaluator.h"
#include "sources/ScriptMenuParser.h"

namespace quillpane {

namespace {

// The plain text of a JSON value that is not a text.
std::string plainDescription(const Json &value)
{
    // Strings are used unquoted, booleans and numbers in their plain form, and arrays, objects and
    // null through json::describe.
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_boolean())
        return value.get<bool>() ? "true" : "false";
    if (value.is_number())
        return json::numberText(value);
    return json::describe(value);
}

std::optional<CardFetchResult> looseItems(const Json &top, const CardConfig &card)
{
    // All-or-nothing: an empty object, a missing or non-array "items", or any element that is not
    // an object rejects the whole output, leaving it to the menu and plain-text readers.
    if (!top.is_object() || top.empty())
        return std::nullopt;
    const auto items = top.find("items");
    if (items == top.end() || !items->is_array())
        return std::nullopt;
    for (const Json &element : *items) {
        if (!element.is_object())
            return std::nullopt;
    }
    std::int64_t columns = 1;
    // columns defaults to 1 and is taken only when json::isInt64 accepts it, so any other value
    // leaves it at 1.
    if (const auto c = top.find("columns"); c != top.end() && json::isInt64(*c))
        columns = c->get<std::int64_t>();

    std::vector<CardData> out;
    for (const Json &element : *items) {
        CardData item;
        item.id = Uuid::random().toString();
        if (const auto title = element.find("title"); title != element.end() && title->is_string())
            item.title = title->get<std::string>();
        std::string valueText;
        if (const auto value = element.find("value"); value != element.end())
            valueText = plainDescription(*value);
        CardValueType kind = CardValueType::text;
        if (const auto type = element.find("type"); type != element.end() && type->is_string()) {
            const std::string word = type->get<std::string>();
            if (word == "number")
                kind = CardValueType::number;
            else if (word == "gauge")
                kind = CardValueType::gauge;
            else if (word == "status")
                kind = CardValueType::status;
        }
        // The kind is taken from "type" but the value stays the text as printed: the grid
        // places the item by its kind while the item view draws the text.
        item.type = kind;
        item.value = CardValue::text(std::move(valueText));
        if (const auto icon = element.find("icon"); icon != element.end() && icon->is_string())
            item.icon = icon->get<std::string>();
        if (const auto color = element.find("color"); color != element.end() && color->is_string())
            item.color = color->get<std::string>();
        item.menuBar = card.defaultMenuBar;
        item.menuBarBackground = card.defaultMenuBarBackground;
        out.push_back(std::move(item));
    }
    // An empty "items" array gives no result here.
    if (out.empty())
        return std::nullopt;
    return CardFetchResult::structured(std::move(out), columns);
}

} // namespace

CardFetchResult ScriptOutput::read(const ScriptResult &result, const CardConfig &card)
{
    switch (result.kind) {
    case ScriptResult::Kind::timeout:
        return CardFetchResult::error("Script timed out", CardErrorType::timeout);
    case ScriptResult::Kind::error:
        return CardFetchResult::error("Script error: " + result.message, CardErrorType::serverError);
    case ScriptResult::Kind::success:
        break;
    }
    return readOutput(result.output, card);
}

CardFetchResult ScriptOutput::readOutput(const std::string &bytes, const CardConfig &card)
{
    // Invalid UTF-8 ends with the same parse error as blank output.
    if (!text::isValidUtf8(bytes))
        return CardFetchResult::error("Empty script output", CardErrorType::parseError);
    const std::string trimmed = text::trimmed(bytes);
    if (trimmed.empty())
        return CardFetchResult::error("Empty script output", CardErrorType::parseError);

    // The untrimmed bytes are parsed as JSON, while the menu and plain readers below use the
    // trimmed text.
    const std::optional<Json> parsed = json::tryParse(bytes);
    if (parsed) {
        try {
            // fromJson throws when the JSON is not a push message; the catch lets the looser item
            // reader try the same value.
            const PushData message = PushData::fromJson(*parsed);
            return CardFetchResult::structured(message.toCardItems(card.defaultMenuBar,
                                                                   card.defaultMenuBarBackground,
                                                                   card.defaultMenuBarTextColor),
                                               message.columns.value_or(1));
        } catch (const std::exception &) {
            // Not a push message: maybe looser items.
        }
        if (auto loose = looseItems(*parsed, card))
            return std::move(*loose);
    }

    // isMenuFormatOutput only looks for qualifying lines; parseMenuOutput can still find no item,
    // and then the output is shown as plain text.
    if (isMenuFormatOutput(trimmed)) {
        if (const auto menu = parseMenuOutput(trimmed))
            return CardFetchResult::structured({ toCardData(*menu, card, card.scriptPath.value_or("")) }, 1);
    }
    return CardFetchResult::simple(trimmed);
}

} // namespace quillpane
