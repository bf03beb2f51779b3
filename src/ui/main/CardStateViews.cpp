/*
 * Turns a card's state into plain models for the stale badge, the stale banner, the file-access
 * repair banner, the error and awaiting-data views and the last-updated line. Every one is built
 * from one table, errorTypeLook, which maps an error type to its symbol, its two tints, its title
 * and its badge tooltip; the builders copy from that row and add the state's own message. Each
 * builder returns a default model, hidden, when its case does not apply, so a caller can pass any
 * state and simply show what comes back.
 */
#include "ui/main/CardStateViews.h"

namespace quillpane {

ErrorTypeLook errorTypeLook(std::optional<CardErrorType> type)
{
    using T = StateTint;
    // Four error types share this tooltip, and so does the unknown type after the switch.
    const std::string dueToError = "Showing cached data due to error";
    // No current error: the badge of a stale card with nothing recorded gets the network-error
    // row.
    if (!type)
        return { "exclamationmark.triangle", T::orange, T::orange, "",
                 "Showing cached data due to network error" };
    switch (*type) {
    case CardErrorType::offline:
        return { "wifi.slash", T::gray, T::gray, "Offline", "Showing cached data - Device is offline" };
    case CardErrorType::unavailable:
        return { "exclamationmark.triangle.fill", T::orange, T::orange, "Unavailable",
                 "Showing cached data - Server unavailable" };
    case CardErrorType::invalidURL:
        return { "link.badge.xmark", T::orange, T::red, "Invalid URL", dueToError };
    case CardErrorType::timeout:
        return { "clock.badge.exclamationmark", T::orange, T::orange, "Timeout",
                 "Showing cached data - Request timed out" };
    case CardErrorType::parseError:
        return { "doc.badge.exclamationmark", T::orange, T::red, "Parse Error", dueToError };
    case CardErrorType::serverError:
        return { "server.rack.badge.exclamationmark", T::yellow, T::yellow, "Server Error",
                 "Showing cached data - Server error" };
    case CardErrorType::authenticationError:
        return { "lock.slash", T::orange, T::red, "Auth Failed", dueToError };
    case CardErrorType::jsonPathError:
        return { "doc.text.magnifyingglass", T::orange, T::red, "JSONPath Error", dueToError };
    case CardErrorType::unknown:
        // Leaving the switch, rather than returning here, makes the return below the fallback for
        // unknown.
        break;
    }
    return { "questionmark.circle", T::orange, T::gray, "Error", dueToError };
}

StaleBadgeModel staleBadge(const CardState &state)
{
    StaleBadgeModel model;
    // Visibility depends only on staleness; a stale card without a current error still shows the
    // badge, with the nullopt row's look.
    model.visible = state.isStale;
    std::optional<CardErrorType> type;
    if (state.currentError)
        type = state.currentError->type;
    const ErrorTypeLook look = errorTypeLook(type);
    model.symbol = look.symbol;
    model.tint = look.staleTint;
    model.tooltip = look.badgeTooltip;
    return model;
}

StaleBannerModel staleBanner(const CardState &state)
{
    StaleBannerModel model;
    // The banner needs both conditions, because its text is the current error's message.
    if (!state.isStale || !state.currentError)
        return model;
    const ErrorTypeLook look = errorTypeLook(state.currentError->type);
    model.visible = true;
    model.symbol = look.symbol;
    model.tint = look.staleTint;
    model.message = state.currentError->message;
    return model;
}

FileAccessRepairModel fileAccessRepair(const CardState &state)
{
    FileAccessRepairModel model;
    if (!state.config.source.isPull(PullMode::file))
        return model;
    // The file watch reports the failures that want the file chosen again as authentication
    // errors; any other failure (a missing file, unreadable contents) has its own message.
    std::optional<CardErrorType> failure;
    // The latest result's own error comes first; the stored current error counts only while the
    // card shows stale cached data.
    if (const auto *error = state.result.asError())
        failure = error->errorType;
    else if (state.isStale && state.currentError)
        failure = state.currentError->type;
    // An empty optional compares unequal to the enum, so a card with no failure at all hides the
    // banner.
    model.visible = failure == CardErrorType::authenticationError;
    return model;
}

double repairButtonScale(bool hovering)
{
    return hovering ? 1.05 : 1.0;
}

StatusContentModel errorContent(const std::string &message, CardErrorType type)
{
    const ErrorTypeLook look = errorTypeLook(type);
    StatusContentModel model;
    model.visible = true;
    model.symbol = look.symbol;
    model.tint = look.errorTint;
    model.title = look.errorTitle;
    model.message = message;
    // Only the offline type gets a footnote; every other type leaves it empty, which the view
    // hides.
    if (type == CardErrorType::offline)
        model.footnote = "Will retry when online";
    return model;
}

StatusContentModel errorContent(const CardFetchResult &result)
{
    if (const auto *error = result.asError())
        return errorContent(error->message, error->errorType);
    return {};
}

StatusContentModel errorContent(const CardState &state)
{
    StatusContentModel model = errorContent(state.result);
    const CardConfig &config = state.config;
    // The override applies only when the result is already an error, and treats a missing path and
    // an empty path alike.
    if (model.visible && config.source.isPull(PullMode::script) &&
        (!config.scriptPath || config.scriptPath->empty())) {
        model.symbol = "terminal";
        model.tint = StateTint::orange;
        model.title = "No script selected";
        model.message = "Choose one in the card's editor";
    }
    return model;
}

StatusContentModel awaitingPushContent(const CardFetchResult &result)
{
    StatusContentModel model;
    if (!result.isAwaitingPush())
        return model;
    model.visible = true;
    model.symbol = "arrow.down.to.line";
    model.tint = StateTint::blue;
    model.title = "Waiting for data";
    model.message = "Push data to this card to see it here";
    return model;
}

std::string relativeTime(std::chrono::system_clock::time_point lastUpdate,
                         std::chrono::system_clock::time_point now)
{
    // A date ahead of this clock (another device's clock) reads as just now, not as "-3h ago".
    const auto hours = std::chrono::duration_cast<std::chrono::hours>(now - lastUpdate).count();
    // duration_cast truncates, so 59 minutes give 0h and 47 hours give 47h; a negative difference
    // is clamped to 0.
    const long long whole = hours < 0 ? 0 : static_cast<long long>(hours);
    if (whole < 24)
        return std::to_string(whole) + "h ago";
    // Days are whole as well: 47 hours give 1d ago and 48 hours give 2d ago.
    return std::to_string(whole / 24) + "d ago";
}

StaleIndicatorModel staleIndicator(const CardState &state, std::chrono::system_clock::time_point now)
{
    StaleIndicatorModel model;
    // The line is only for push cards; pull cards show staleness through the badge and banner
    // instead.
    if (!state.isStale || !state.config.source.isPush() || !state.lastSuccessfulUpdate)
        return model;
    model.visible = true;
    model.text = "Last updated " + relativeTime(*state.lastSuccessfulUpdate, now);
    return model;
}

} // namespace quillpane
