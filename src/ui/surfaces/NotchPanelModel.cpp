/*
 * Turns a card's state into plain NotchCardModel data that the notch panel renders and compares
 * for changes. notchCardModel gives an agent-tracked card with known metrics an agent section and
 * stops there. Any other card gets a result kind: up to kNotchMaxItems items with a count of the
 * rest, simple text, an error message, or a waiting text. Helpers choose the source symbol and
 * decide which item types get a full item view.
 */
#include "ui/surfaces/NotchPanelModel.h"

#include "model/Numeric.h"
#include "model/records/CardSource.h"
#include "ui/surfaces/NotchChips.h"

#include <algorithm>
#include <cstdio>

namespace quillpane {

std::optional<ItemViewKind> notchItemView(const CardData &item)
{
    // These four types yield none, meaning a plain row; every other type goes to the shared
    // itemViewKind.
    switch (item.value.type()) {
    case CardValueType::text:
    case CardValueType::number:
    case CardValueType::array:
    case CardValueType::status:
        return std::nullopt;
    default:
        return itemViewKind(item.value.type());
    }
}

std::string notchSourceSymbol(const CardSource &source)
{
    // A push source whose identifier starts with "ai-" gets "brain"; any other push source gets
    // the arrow. A pull source with no mode counts as http and gets "globe".
    if (const std::string *identifier = source.pushIdentifier())
        return identifier->starts_with("ai-") ? "brain" : "arrow.down.circle";
    switch (source.pullMode().value_or(PullMode::http)) {
    case PullMode::file:
        return "doc";
    case PullMode::script:
        return "terminal";
    case PullMode::http:
        break;
    }
    return "globe";
}

std::vector<const CardState *> notchPinnedCards(const std::vector<CardState> &states)
{
    std::vector<const CardState *> pinned;
    // The result keeps the input order and points into states, so it is valid only while that
    // vector is unchanged.
    for (const CardState &state : states)
        if (state.config.showInNotch)
            pinned.push_back(&state);
    return pinned;
}

std::string overflowText(std::size_t hidden)
{
    return "+" + std::to_string(hidden) + " more";
}

namespace {

NotchAgentSection agentSection(const AgentMetrics &m, AgentTime now)
{
    NotchAgentSection section;
    section.active = isAgentActive(m, now);
    char cost[64];
    std::snprintf(cost, sizeof cost, "$%.2f", m.todayUsage.totalCost);
    section.cost = cost;
    const AgentUsageStats &today = m.todayUsage;
    using numeric::saturatingAdd;
    // saturatingAdd keeps the four-way sum from wrapping when the counts are huge.
    section.tokens =
        formatTokenCount(saturatingAdd(saturatingAdd(today.inputTokens, today.outputTokens),
                                       saturatingAdd(today.cacheCreationTokens, today.cacheReadTokens)));
    // An open session takes precedence over the last activity time.
    if (m.currentSessionStartTime) {
        section.activity = NotchAgentSection::Activity::session;
        // The count picks singular or plural: 1 gives "1 msg", 3 gives "3 msgs".
        section.messages = std::to_string(m.currentSessionMessageCount) + (m.currentSessionMessageCount == 1 ? " msg" : " msgs");
        section.sessionAge = m.sessionAgeText(now);
    } else if (m.lastActivityTime) {
        section.activity = NotchAgentSection::Activity::lastActivity;
        section.lastActivity = m.lastActivityTime;
    }
    for (const AgentUsageStats &day : m.last7DaysUsage)
        section.costs.push_back(day.totalCost);
    section.sparkline =
        std::any_of(section.costs.begin(), section.costs.end(), [](double c) { return c > 0; });
    return section;
}

} // namespace

NotchCardModel notchCardModel(const CardState &state, const std::map<std::string, AgentMetrics> &agentMetrics,
                              AgentTime now)
{
    NotchCardModel model;
    model.cardId = state.id;
    model.sourceSymbol = notchSourceSymbol(state.config.source);
    model.name = state.config.name;
    model.loading = state.isLoading;
    // A loading card shows a spinner instead of an age, so no time is set.
    if (!state.isLoading)
        model.updated = state.lastUpdated;

    if (const auto trackerId = state.config.source.aiAgentTrackerId()) {
        // A tracker id with no metrics entry falls through to the ordinary result below, keeping
        // the header.
        if (const auto it = agentMetrics.find(*trackerId); it != agentMetrics.end()) {
            model.agent = agentSection(it->second, now);
            return model;
        }
    }

    const CardFetchResult &result = state.result;
    if (const auto *structured = result.asStructured()) {
        model.header = false;
        model.result = ContentPlan::Result::items;
        const std::size_t shown = std::min(structured->items.size(), kNotchMaxItems);
        // Counts how often each id has been seen, so duplicate ids get distinct keys: ids a, b, a
        // become (a,0), (b,0), (a,1).
        std::map<std::string, int> seen;
        for (std::size_t i = 0; i < shown; ++i) {
            const CardData &item = structured->items[i];
            model.items.push_back(
                { ItemKey { ItemPlace::list, item.id, seen[item.id]++ }, i, notchItemView(item) });
        }
        // Six items give shown 4 and overflow 2.
        model.overflow = structured->items.size() - shown;
    } else if (const auto *simple = result.asSimple()) {
        model.result = ContentPlan::Result::simple;
        model.text = simple->text;
    } else if (const auto *error = result.asError()) {
        model.result = ContentPlan::Result::error;
        model.text = error->message;
    } else {
        // A result that is none of the three kinds counts as awaiting a push.
        model.result = ContentPlan::Result::awaitingPush;
        model.text = kNotchWaitingText;
    }
    return model;
}

} // namespace quillpane
