#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quillpane {

struct CardConfig;
struct PushData;

// The card store as a destination of pushed data. The push folder's PushTarget extends it;
// the cloud's remote roads (realtime rows, remote notifications), which sit below the push
// folder, take it as this. Main thread.
class CardPushSink
{
public:
    virtual ~CardPushSink() = default;
    // Applies pushed items or a bare value to the card with that push identifier.
    // suppressCloudForward: the data came from the cloud and must not be sent back to it.
    // Returns why the push was refused (the card, or all cards, would keep more than they may;
    // the card keeps what it had), or nothing when it was applied or no card has the identifier.
    virtual std::optional<std::string> handlePush(const PushData &data, bool suppressCloudForward) = 0;
    // Every card definition, in card order; valid until the cards next change.
    virtual const std::vector<CardConfig> &cardConfigs() const = 0;
};

} // namespace quillpane
