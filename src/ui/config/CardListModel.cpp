/*
 * Works out each row's display pieces from a card and formats the texts of the export and import
 * results. The badge functions test the source in the same order: push identifier first, then
 * file, then script, and HTTP last. So every card gets exactly one kind. The functions hold no
 * state and read nothing but their arguments.
 */
#include "ui/config/CardListModel.h"

#include "model/Text.h"
#include "model/records/RefreshInterval.h"

#include <filesystem>

namespace quillpane::cardList {

namespace {

// How many graphemes of a URL are shown before it is cut.
constexpr std::size_t kDetailLength = 40;

} // namespace

std::string detailText(const CardConfig &config)
{
    if (const std::string *identifier = config.source.pushIdentifier())
        return "Identifier: " + *identifier;
    // A file card missing its path or parsing mode skips this branch; it is not a script, so it
    // gets the URL line below.
    if (config.source.isPull(PullMode::file) && config.fileWatchPath && config.fileWatchParsingMode)
        return std::filesystem::path(*config.fileWatchPath).filename().string();
    // A script card has no URL: its script is what it runs.
    if (config.source.isPull(PullMode::script))
        return config.scriptPath && !config.scriptPath->empty()
            ? std::filesystem::path(*config.scriptPath).filename().string()
            : "No script selected";
    if (config.url.empty())
        return "No URL configured";
    // A URL of exactly 40 graphemes is shown whole. A 50-grapheme URL becomes its first 37
    // graphemes plus "...", which is 40 in total.
    if (text::graphemeCount(config.url) <= kDetailLength)
        return config.url;
    return text::graphemePrefix(config.url, kDetailLength - 3) + "...";
}

Badge sourceBadge(const CardConfig &config)
{
    if (config.source.pushIdentifier())
        return { "Push", SystemColor::orange };
    if (config.source.isPull(PullMode::file))
        return { "File", SystemColor::green };
    if (config.source.isPull(PullMode::script))
        return { "Script", SystemColor::purple };
    return { "API", SystemColor::blue };
}

KindBadge kindBadge(const CardConfig &config)
{
    if (config.source.pushIdentifier())
        return { "arrow.up.circle", "Push", true };
    // What actually refreshes the card: a file card follows its file, a script card runs on
    // its own interval (none: only when refreshed by hand), an HTTP card on the card's.
    if (config.source.isPull(PullMode::file))
        return { "eye", "On change", false };
    double seconds = config.refreshInterval;
    if (config.source.isPull(PullMode::script)) {
        // Absent, zero, negative and NaN intervals all give "Manual", since !(x > 0) holds for
        // each.
        if (!config.scriptRefreshInterval || !(*config.scriptRefreshInterval > 0))
            return { "arrow.trianglehead.2.clockwise.rotate.90", "Manual", false };
        seconds = *config.scriptRefreshInterval;
    }
    // HTTP cards and script cards with an interval both end here: the seconds snap to the nearest
    // preset, which supplies the short name.
    return { "arrow.trianglehead.2.clockwise.rotate.90", std::string(shortName(closestRefreshInterval(seconds))),
             false };
}

SourceTile sourceTile(const CardConfig &config)
{
    if (config.source.pushIdentifier())
        return { "arrow.up.circle", SystemColor::orange };
    return { "arrow.down.circle", SystemColor::blue };
}

bool showsCloudControl(const CardConfig &config, bool signedIn)
{
    return signedIn && config.source.pushIdentifier() != nullptr;
}

CloudControl cloudControl(const CardConfig &config)
{
    // Any remote card id counts as linked, even when it is not the card's current identifier.
    if (config.remoteCardId)
        return { "cloud.fill", "Synced to Cloud", true };
    return { "cloud", "Local only", false };
}

std::string exportResultMessage(bool success, const std::string &shellMessage, std::size_t cardCount,
                                const std::string &path)
{
    if (!success)
        return "Export failed: " + shellMessage;
    // A count of 1 reads "1 card"; every other count, 0 included, reads "N cards".
    const std::string cards = std::to_string(cardCount) + (cardCount == 1 ? " card" : " cards");
    if (path.empty())
        return "Exported " + cards;
    return "Exported " + cards + " to " + path;
}

std::string importResultMessage(int imported, int skipped, bool includesCredentials)
{
    // For example, 3 imported and 1 skipped give "Imported 3 cards\nSkipped 1 duplicate". The
    // skipped line appears only when at least one card was skipped.
    std::string message = "Imported " + std::to_string(imported) + " card" + (imported == 1 ? "" : "s");
    if (skipped >= 1)
        message += "\nSkipped " + std::to_string(skipped) + " duplicate" + (skipped == 1 ? "" : "s");
    if (includesCredentials)
        message += "\n\nCredentials were included in the import.";
    return message;
}

std::string importFailedMessage(const std::string &description)
{
    return "Import failed: " + description;
}

std::string resultAlertTitle(const std::optional<std::string> &message)
{
    // Only the two failure prefixes decide the title. kNoExportData and importFailedMessage
    // produce them, and so does a failed exportResultMessage. An absent message gives "Complete".
    const bool failed = message && (message->starts_with("Export failed: ") || message->starts_with("Import failed: "));
    return failed ? "Error" : "Complete";
}

} // namespace quillpane::cardList
