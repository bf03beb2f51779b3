#pragma once

// What the stale, error, awaiting-data and file-access views show, worked out from the card's
// state alone so the widgets only paint it and the choices can be tested without pixels.

#include "model/CardFetchResult.h"
#include "model/CardState.h"
#include "model/records/CardConfig.h"
#include "model/records/CardErrorType.h"

#include <chrono>
#include <optional>
#include <string>

namespace quillpane {

// The named system colours these views use; resolved against the appearance at paint time.
enum class StateTint { gray, orange, yellow, red, blue };

// How one error type looks; nullopt is the badge's "no current error" row.
struct ErrorTypeLook
{
    std::string symbol;
    StateTint staleTint;
    StateTint errorTint;
    std::string errorTitle; // empty for nullopt
    std::string badgeTooltip;
};
ErrorTypeLook errorTypeLook(std::optional<CardErrorType> type);

struct StaleBadgeModel
{
    bool visible = false; // while the state is stale
    std::string symbol;
    StateTint tint = StateTint::orange;
    std::string text = "Cached";
    std::string tooltip;
};
StaleBadgeModel staleBadge(const CardState &state);

struct StaleBannerModel
{
    bool visible = false; // while stale and holding a current error
    std::string symbol;
    StateTint tint = StateTint::orange;
    std::string message; // shown unchanged, wrapping without a line limit
    std::string tag = "Cached";
};
StaleBannerModel staleBanner(const CardState &state);

struct FileAccessRepairModel
{
    bool visible = false; // a file card whose file can be read again only once chosen again
    std::string symbol = "folder.badge.questionmark";
    std::string title = "File access lost";
    std::string subtitle = "Re-select the file to restore access";
    std::string buttonSymbol = "arrow.clockwise";
    std::string buttonText = "Repair";
};
// Shown only while the card's latest read failed for want of access (access denied, a stale
// bookmark: the errors that ask for the file to be chosen again). A card that reads its file
// by its path, with or without a stored bookmark, shows the contents and no banner.
FileAccessRepairModel fileAccessRepair(const CardState &state);
// The Repair button grows a little under the pointer.
double repairButtonScale(bool hovering);

// The error view and the awaiting-data view share one skeleton.
struct StatusContentModel
{
    bool visible = false;
    std::string symbol;
    StateTint tint = StateTint::gray;
    std::string title;
    std::string message; // at most two lines
    std::string footnote; // empty: none
};
// Visible only when the result is an error.
StatusContentModel errorContent(const CardFetchResult &result);
// The same for a card: a script card without a script (as an import leaves it) says so in the
// card list's words and how to choose one.
StatusContentModel errorContent(const CardState &state);
StatusContentModel errorContent(const std::string &message, CardErrorType type);
// Visible only when the result is still awaiting data.
StatusContentModel awaitingPushContent(const CardFetchResult &result);

// "0h ago", "23h ago", "1d ago": whole hours below a day, whole days from then on.
std::string relativeTime(std::chrono::system_clock::time_point lastUpdate,
                         std::chrono::system_clock::time_point now);

struct StaleIndicatorModel
{
    bool visible = false; // stale push card with a last successful update
    std::string symbol = "clock.badge.exclamationmark";
    std::string text; // "Last updated 5h ago"
};
StaleIndicatorModel staleIndicator(const CardState &state, std::chrono::system_clock::time_point now);

} // namespace quillpane
