#pragma once

// What the settings window's card list shows for each card, and the texts of its export and
// import results. Pure: the list and its rows only paint these.

#include "model/records/CardConfig.h"
#include "ui/style/CardColors.h"

#include <optional>
#include <string>

namespace quillpane {

namespace cardList {

// The row's one-line detail: the push identifier, a complete file card's file name, a script
// card's script name, or the URL (cut to 40 characters, counted and cut by graphemes so an
// emoji is never split).
std::string detailText(const CardConfig &config);

struct Badge
{
    std::string text;
    SystemColor color = SystemColor::blue;

    bool operator==(const Badge &) const = default;
};
// "Push" orange, "File" green, "Script" purple, "API" (HTTP) blue.
Badge sourceBadge(const CardConfig &config);

// The badge beside the row's buttons: the push symbol and "Push"; "On change" for a file card;
// else the refresh symbol and the short name of the preset nearest the interval the card is
// really refreshed at (a script card's own interval, "Manual" without one).
struct KindBadge
{
    std::string symbol;
    std::string text;
    bool push = false;

    bool operator==(const KindBadge &) const = default;
};
KindBadge kindBadge(const CardConfig &config);

// Push cards carry the gradient tile of their kind: orange "arrow.up.circle", else blue "arrow.down.circle".
struct SourceTile
{
    std::string symbol;
    SystemColor color = SystemColor::blue;
};
SourceTile sourceTile(const CardConfig &config);

// Only push cards get the cloud control, and only while signed in.
bool showsCloudControl(const CardConfig &config, bool signedIn);

struct CloudControl
{
    std::string symbol;
    std::string toolTip;
    bool linked = false;
};
CloudControl cloudControl(const CardConfig &config);

// Export and import results. Both directions share one alert.
inline constexpr char kNoExportData[] = "Export failed: Could not generate export data";
// A success names the file written to, when known: "Exported 5 cards to /home/u/x.json".
std::string exportResultMessage(bool success, const std::string &shellMessage, std::size_t cardCount,
                                const std::string &path = {});
std::string importResultMessage(int imported, int skipped, bool includesCredentials);
std::string importFailedMessage(const std::string &description);
// "Error" for the failures ("Export failed: …", "Import failed: …"), else "Complete": a success
// that names a file is never taken for one, whatever the file's name.
std::string resultAlertTitle(const std::optional<std::string> &message);

} // namespace cardList

} // namespace quillpane
