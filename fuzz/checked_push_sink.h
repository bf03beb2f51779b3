#pragma once

// A card store for the fuzz targets of the cloud's roads into the cards: it holds a few card
// definitions and stops the run when a push breaks the bounds the real store relies on.

#include "engine/CardPushSink.h"
#include "model/records/CardAction.h"
#include "model/records/CardConfig.h"
#include "model/records/PushData.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace quillpane::fuzz {

inline void check(bool holds)
{
    if (!holds)
        std::abort();
}

// The card's own actions and each item's within kMaxPerList, all of them within kMaxPerCard.
inline void checkActionBounds(const PushData &push)
{
    std::size_t total = 0;
    if (push.actions) {
        check(push.actions->size() <= CardAction::kMaxPerList);
        total += push.actions->size();
    }
    if (push.items)
        for (const PushItem &item : *push.items)
            if (item.actions) {
                check(item.actions->size() <= CardAction::kMaxPerList);
                total += item.actions->size();
            }
    check(total <= CardAction::kMaxPerCard);
}

inline CardConfig pushCard(const std::string &identifier, bool cloudSync)
{
    CardConfig config;
    config.name = identifier;
    config.source = CardSource::push(identifier);
    config.cloudSyncEnabled = cloudSync;
    return config;
}

class CheckedPushSink : public CardPushSink
{
public:
    // "cpu" takes cloud data, "muted" has cloud sync switched off.
    CheckedPushSink()
        : configs { pushCard("cpu", true), pushCard("muted", false) }
    {
    }

    std::optional<std::string> handlePush(const PushData &data, bool suppressCloudForward) override
    {
        checkActionBounds(data);
        pushes.push_back(data);
        fromCloud.push_back(suppressCloudForward);
        return std::nullopt;
    }
    const std::vector<CardConfig> &cardConfigs() const override { return configs; }

    std::vector<CardConfig> configs;
    std::vector<PushData> pushes;
    std::vector<bool> fromCloud;
};

} // namespace quillpane::fuzz
