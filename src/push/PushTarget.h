#pragma once

#include "engine/CardBudget.h"
#include "engine/CardPushSink.h"

#include <functional>
#include <string>
#include <vector>

namespace quillpane {

class Uuid;
struct CardConfig;
struct CardState;
struct PushData;

// What the push folder needs of the card engine: the local push server, the MCP tools and
// the agent hook routes all reach the card store through this one interface. Main thread,
// except where a member says otherwise.
class PushTarget : public CardPushSink
{
public:
    virtual ~PushTarget() = default;
    // The identifier of every push card, in card order, duplicates kept.
    virtual std::vector<std::string> pushCardIdentifiers() const = 0;
    std::optional<std::string> handlePush(const PushData &data, bool suppressCloudForward) override = 0;
    // Any thread: claims room for a push that leaves the push card `identifier` keeping
    // `keptBytes` (see CardBudget); a taken claim counts at once. A store without bounds
    // takes every push.
    virtual CardBudget::Claim claimPush(const std::string &identifier, std::size_t keptBytes)
    {
        (void)identifier;
        (void)keptBytes;
        return {};
    }
    // handlePush for a push whose room claimPush took.
    virtual void handleClaimedPush(const PushData &data, std::size_t keptBytes)
    {
        (void)keptBytes;
        handlePush(data, false);
    }

    const std::vector<CardConfig> &cardConfigs() const override = 0;
    // The card's current state; null for an unknown card.
    virtual const CardState *state(const Uuid &id) const = 0;
    // Appends the card, stores it and starts its updates.
    virtual void addCard(const CardConfig &config) = 0;
    // Replaces the definition with the same id (none: nothing happens), keeping its result.
    virtual void updateCard(const CardConfig &config) = 0;
    // Back to awaiting data with no cached result, keeping the definition.
    virtual void clearCardData(const Uuid &id) = 0;

    // Runs the task on the card store's thread, on a later turn of its event loop; any
    // thread may call this. A task still pending when the target goes is dropped.
    virtual void queue(std::function<void()> task) = 0;

    // Called on the card store's thread right after the set of cards changed (one handler;
    // an empty one stops the calls). A store that never calls it leaves its pushers to ask
    // pushCardIdentifiers() on that thread.
    virtual void setPushCardsChangedHandler(std::function<void()> handler) { (void)handler; }
};

} // namespace quillpane
