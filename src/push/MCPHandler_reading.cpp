// What the reading tools (list_cards, read_card) show of the cards: the views taken on the card
// store's thread, and the summaries and details made of them on any thread.
#include "model/CardState.h"
#include "model/Iso8601.h"
#include "model/KeptBytes.h"
#include "model/Text.h"
#include "model/ValueText.h"
#include "model/records/CardConfig.h"
#include "push/MCPHandler.h"
#include "push/PushTarget.h"

#include <algorithm>

namespace quillpane {

namespace {

// Push cards are told apart by identifier: one starting with "ai-" is labelled "AI Agent", any
// other "Push". A card without a push identifier is labelled by its pull mode.
std::string typeLabel(const CardConfig &config)
{
    if (const std::string *identifier = config.source.pushIdentifier())
        return identifier->rfind("ai-", 0) == 0 ? "AI Agent" : "Push";
    switch (*config.source.pullMode()) {
    case PullMode::http:
        return "Remote API";
    case PullMode::file:
        return "File Watch";
    case PullMode::script:
        return "Script";
    }
    // Reached only when the pull mode holds a value that none of the cases name, so the function
    // still returns a label.
    return "Remote API";
}

// The header is compared whole in sameAnswer. Renaming a card, or changing its type, therefore
// stops an earlier laid-out text from being shared with later requests.
Json cardHeader(const CardConfig &config)
{
    Json out = Json::object();
    out["id"] = config.id.toString();
    out["name"] = config.name;
    out["type"] = typeLabel(config);
    if (const std::string *identifier = config.source.pushIdentifier())
        out["identifier"] = *identifier;
    return out;
}

// What a card's header and keys add to what it keeps in a laid-out text, about (its kept bytes
// count each item's own keys already).
constexpr std::size_t kHeaderBytes = 256;

} // namespace

// Runs on the worker, and only reads the views it was given. The readCard case takes the first
// view, so a Reading for that tool must hold at least one view.
Json MCPHandler::Reading::result() const
{
    switch (tool) {
    case Tool::listCards:
        return cardList(views);
    case Tool::readCard:
        return detailOf(views.front());
    case Tool::cardNotFound:
        break;
    }
    // Same error and text as readCardTool. A shared layout and one made in place therefore answer
    // a missing card alike.
    return toolError("CARD_NOT_FOUND", "Card not found: " + card);
}

// Results are compared by the address of their value, not by their contents. Two equal results
// made separately count as different: the answer is laid out again, and a stale text is never
// served.
bool MCPHandler::Reading::sameAnswer(const Reading &other) const
{
    if (tool != other.tool || card != other.card || views.size() != other.views.size())
        return false;
    for (std::size_t i = 0; i < views.size(); ++i) {
        const CardView &a = views[i];
        const CardView &b = other.views[i];
        // A result never changes once made: the same one is the same values.
        if (a.hasState != b.hasState || &a.result.value() != &b.result.value() ||
            a.lastUpdated != b.lastUpdated || a.isLoading != b.isLoading || a.isStale != b.isStale ||
            a.context.locale != b.context.locale || a.header != b.header)
            return false;
        // The time of the view matters only for a card with state that has a timer item. Views
        // taken at 10:00:00 and 10:00:05 share one text when every item is a string, but not when
        // one item is a timer.
        if (a.context.now != b.context.now && a.hasState && dependsOnTime(a))
            return false;
    }
    return true;
}

// An estimate, taken from the budget before the layout runs. Example: list_cards over three cards,
// one without state and two keeping 1000 and 500 bytes, gives 256 + 0 + 3×256 + 1500 = 2524.
std::size_t MCPHandler::Reading::expectedBytes() const
{
    std::size_t bytes = kHeaderBytes + card.size();
    for (const CardView &view : views)
        bytes += kHeaderBytes + (view.hasState ? pushbounds::keptBytes(view.result) : 0);
    return bytes;
}

// Only structured results can depend on the time. Simple, error and empty results never do.
bool MCPHandler::dependsOnTime(const CardView &view)
{
    const auto *structured = view.result.asStructured();
    return structured &&
        std::any_of(structured->items.begin(), structured->items.end(),
                    [](const CardData &item) { return item.value.type() == CardValueType::timer; });
}

Json MCPHandler::listCardsTool() const
{
    return cardList(cardViews());
}

// Reads the card store, so it must run on its thread. The views keep the order of cardConfigs().
std::vector<MCPHandler::CardView> MCPHandler::cardViews() const
{
    std::vector<CardView> views;
    views.reserve(m_cards.cardConfigs().size());
    for (const CardConfig &config : m_cards.cardConfigs())
        views.push_back(viewOf(config));
    return views;
}

Json MCPHandler::cardList(const std::vector<CardView> &views)
{
    Json cards = Json::array();
    for (const CardView &view : views)
        cards.push_back(summaryOf(view));
    Json out = Json::object();
    out["cards"] = std::move(cards);
    return out;
}

// The in-place path: it looks the card up the same way read_card does and lays the detail out at
// once.
Json MCPHandler::readCardTool(const std::string &card) const
{
    if (const CardConfig *config = findCard(card))
        return cardDetail(*config);
    return toolError("CARD_NOT_FOUND", "Card not found: " + card);
}

// A card without state gets only its header, and hasState stays false. The context is taken now,
// so texts laid out later on the worker show the locale and time of this moment, not of the
// layout.
MCPHandler::CardView MCPHandler::viewOf(const CardConfig &config) const
{
    CardView view;
    view.header = cardHeader(config);
    if (const CardState *state = m_cards.state(config.id)) {
        view.hasState = true;
        view.result = state->result;
        view.lastUpdated = state->lastUpdated;
        view.isLoading = state->isLoading;
        view.isStale = state->isStale;
    }
    view.context = ValueTextContext::current();
    return view;
}

Json MCPHandler::cardSummary(const CardConfig &config) const
{
    return summaryOf(viewOf(config));
}

Json MCPHandler::cardDetail(const CardConfig &config) const
{
    return detailOf(viewOf(config));
}

// A structured result with exactly one item collapses to "currentValue". With zero items it gives
// an empty "items" array, and with two or more it gives a label and value for each item.
Json MCPHandler::summaryOf(const CardView &view)
{
    Json out = view.header;
    if (!view.hasState)
        return out;
    const CardFetchResult &result = view.result;
    if (const auto *structured = result.asStructured()) {
        if (structured->items.size() == 1) {
            out["currentValue"] = displayText(structured->items.front().value, view.context);
        } else {
            Json items = Json::array();
            for (const CardData &item : structured->items) {
                Json entry = Json::object();
                entry["label"] = item.title;
                entry["value"] = displayText(item.value, view.context);
                items.push_back(std::move(entry));
            }
            out["items"] = std::move(items);
        }
    } else if (const auto *simple = result.asSimple()) {
        out["currentValue"] = simple->text;
    } else if (const auto *error = result.asError()) {
        out["error"] = error->message;
    } else {
        // A result that is none of the three kinds has no data yet.
        out["status"] = "awaiting data";
    }
    if (view.lastUpdated)
        out["lastUpdated"] = iso8601::format(*view.lastUpdated);
    return out;
}

// Unlike the summary, the detail lists every item even when there is only one, and adds the
// columns, the error type and the loading and stale flags. The flags appear only when the card has
// state.
Json MCPHandler::detailOf(const CardView &view)
{
    Json out = view.header;
    if (!view.hasState)
        return out;
    const CardFetchResult &result = view.result;
    if (const auto *structured = result.asStructured()) {
        out["columns"] = structured->columns;
        Json items = Json::array();
        for (const CardData &item : structured->items)
            items.push_back(itemDetail(item, view.context));
        out["items"] = std::move(items);
    } else if (const auto *simple = result.asSimple()) {
        out["value"] = simple->text;
    } else if (const auto *error = result.asError()) {
        out["error"] = error->message;
        out["errorType"] = std::string(rawValue(error->errorType));
    } else {
        out["status"] = "awaiting data";
    }
    out["isLoading"] = view.isLoading;
    out["isStale"] = view.isStale;
    if (view.lastUpdated)
        out["lastUpdated"] = iso8601::format(*view.lastUpdated);
    return out;
}

Json MCPHandler::itemDetail(const CardData &item, const ValueTextContext &context)
{
    Json out = Json::object();
    out["label"] = item.title;
    out["value"] = displayText(item.value, context);
    out["type"] = std::string(rawValue(item.type));
    // Icon, emoji and color are written only when the item sets them.
    if (item.icon)
        out["icon"] = *item.icon;
    if (item.emoji)
        out["emoji"] = *item.emoji;
    if (item.color)
        out["color"] = *item.color;
    return out;
}

// A name matches in any case, and an identifier only exactly. The first card in store order that
// matches either way wins: asking "cpu" finds a card named "CPU" or one with identifier "cpu",
// whichever comes first.
const CardConfig *MCPHandler::findCard(const std::string &card) const
{
    const std::string wanted = text::toLower(card);
    for (const CardConfig &config : m_cards.cardConfigs()) {
        const std::string *identifier = config.source.pushIdentifier();
        if (text::toLower(config.name) == wanted || (identifier && *identifier == card))
            return &config;
    }
    return nullptr;
}

} // namespace quillpane
