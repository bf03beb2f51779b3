/*
 * Fills "${name}" templates for one action run from the card, the pressed item and the form
 * inputs. lookup is the single table of names; resolve and both substitute overloads are built on
 * it. substitute walks the text by grapheme cluster, copies plain clusters as they are and
 * replaces each complete "${...}" whose name lookup knows, optionally passing the value through a
 * transform.
 */
#include "actions/ActionContext.h"

#include "model/Text.h"
#include "model/ValueText.h"

#include <vector>

namespace quillpane {

ActionContext ActionContext::make(const CardConfig &config, std::optional<CardData> item,
                                  std::map<std::string, std::string> inputValues)
{
    return { config.id, config.name, config, std::move(item), std::move(inputValues) };
}

std::string ActionContext::substitute(std::string_view text) const
{
    return substitute(text, {});
}

std::string ActionContext::substitute(std::string_view text, const Transform &transform) const
{
    // The scan compares whole user-perceived characters: a "{" or "}" carrying a combining
    // mark is another character and opens or closes nothing.
    const std::vector<std::size_t> bounds = text::graphemeBoundaries(text);
    // bounds holds the start of each cluster plus the end of the text, so count is the number of
    // clusters and cluster(i) is the text between two neighbouring bounds.
    const std::size_t count = bounds.size() - 1;
    auto cluster = [&](std::size_t i) { return text.substr(bounds[i], bounds[i + 1] - bounds[i]); };

    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < count) {
        // Example: with card name "Inbox", "a${card.name}b" becomes "aInboxb"; in "$${x}" the
        // first "$" is copied and the second one opens the variable.
        if (cluster(i) == "$" && i + 1 < count && cluster(i + 1) == "{") {
            std::size_t close = i + 2;
            // The first "}" closes the variable, so a name never contains "}"; in "${a${b}" the
            // name is "a${b".
            while (close < count && cluster(close) != "}")
                ++close;
            // With no closing "}", control falls through: the "$" is copied alone, and the "{" and
            // the rest are then copied as ordinary clusters.
            if (close < count) {
                const std::string_view name = text.substr(bounds[i + 2], bounds[close] - bounds[i + 2]);
                if (std::optional<std::string> value = lookup(name))
                    out += transform ? transform(*value) : *value;
                else
                    out.append(text.substr(bounds[i], bounds[close + 1] - bounds[i]));
                // The scan resumes after the "}", so text produced by a replacement is never
                // scanned again.
                i = close + 1;
                continue;
            }
        }
        out.append(cluster(i));
        ++i;
    }
    return out;
}

std::string ActionContext::resolve(std::string_view name) const
{
    if (std::optional<std::string> value = lookup(name))
        return *value;
    return "${" + std::string(name) + "}";
}

std::optional<std::string> ActionContext::lookup(std::string_view name) const
{
    if (name == "card.id")
        return cardId.toString();
    if (name == "card.name")
        return cardName;
    // With no item, the item names still count as variables and give an empty string, so they are
    // replaced rather than left in place.
    if (name == "item.id")
        return item ? item->id : std::string();
    if (name == "item.title")
        return item ? item->title : std::string();
    if (name == "item.value")
        return item ? plainText(item->value) : std::string();
    constexpr std::string_view inputPrefix = "input.";
    if (name.substr(0, inputPrefix.size()) == inputPrefix) {
        const auto found = inputValues.find(std::string(name.substr(inputPrefix.size())));
        // An input id that is not in the form gives an empty string, not nothing; "input."
        // followed by any text is always a variable.
        return found != inputValues.end() ? found->second : std::string();
    }
    return std::nullopt;
}

} // namespace quillpane
