#pragma once

// What the notch's drop-down panel shows for each pinned card, without widgets: agent cards
// their live metrics, the others a header and their result, items through the notch's own
// dispatcher (plain rows for the simple kinds, item views for the rest, at most four).

#include "agents/AgentMetrics.h"
#include "model/CardState.h"
#include "ui/main/CardContentPlan.h"

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

inline constexpr std::size_t kNotchMaxItems = 4;
inline constexpr int kNotchListMaxHeight = 350;
inline constexpr const char *kNotchWaitingText = "Waiting for data...";

struct NotchItem
{
    ItemKey key;
    std::size_t index = 0;
    std::optional<ItemViewKind> view; // none: the plain title-and-value row

    bool operator==(const NotchItem &) const = default;
};

struct NotchAgentSection
{
    bool active = false;
    std::string cost; // "$1.50"
    std::string tokens; // today's four token counts summed
    enum class Activity { none, session, lastActivity };
    Activity activity = Activity::none;
    std::string messages; // "12 msgs"
    std::optional<std::string> sessionAge; // "5m ago"
    std::optional<AgentTime> lastActivity;
    std::vector<double> costs; // one per day, oldest first: the sparkline
    bool sparkline = false; // some day cost anything

    bool operator==(const NotchAgentSection &) const = default;
};

struct NotchCardModel
{
    Uuid cardId;
    bool header = true;
    std::string sourceSymbol;
    std::string name;
    bool loading = false;
    std::optional<std::chrono::system_clock::time_point> updated; // the header's age, when not loading

    std::optional<NotchAgentSection> agent; // present for an agent card with metrics
    ContentPlan::Result result = ContentPlan::Result::awaitingPush;
    std::vector<NotchItem> items;
    std::size_t overflow = 0; // "+<n> more"
    std::string text; // the simple text or the error message

    bool operator==(const NotchCardModel &) const = default;
};

// The notch's dispatcher: text of any length, numbers, arrays and statuses are plain rows.
std::optional<ItemViewKind> notchItemView(const CardData &item);
std::string notchSourceSymbol(const CardSource &source);
std::vector<const CardState *> notchPinnedCards(const std::vector<CardState> &states);
NotchCardModel notchCardModel(const CardState &state, const std::map<std::string, AgentMetrics> &agentMetrics,
                              AgentTime now);
// "+3 more"
std::string overflowText(std::size_t hidden);

} // namespace quillpane
