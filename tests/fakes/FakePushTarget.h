#pragma once

#include "model/records/CardConfig.h"
#include "model/records/PushData.h"
#include "push/PushTarget.h"

#include <QObject>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

// A card store reduced to what the push folder asks of it: the push identifiers it
// accepts, the pushes it received and plain card definitions without states. Queued tasks
// run on a later turn of the test's event loop.
class FakePushTarget : public PushTarget
{
public:
    std::vector<std::string> ids;
    std::vector<PushData> pushes;
    std::vector<bool> fromCloud; // each push's suppressCloudForward
    std::vector<CardConfig> configs;

    // Set: every push is refused with it, as a store past its bounds would, and not recorded.
    std::optional<std::string> refusal;

    std::vector<std::string> pushCardIdentifiers() const override { return ids; }
    std::optional<std::string> handlePush(const PushData &data, bool suppressCloudForward) override
    {
        if (refusal)
            return refusal;
        pushes.push_back(data);
        fromCloud.push_back(suppressCloudForward);
        return std::nullopt;
    }
    CardBudget::Claim claimPush(const std::string &, std::size_t) override
    {
        if (refusal)
            return { CardBudget::Claim::Outcome::refused, *refusal };
        return {};
    }
    const std::vector<CardConfig> &cardConfigs() const override { return configs; }
    const CardState *state(const Uuid &) const override { return nullptr; }
    void addCard(const CardConfig &config) override { configs.push_back(config); }
    void updateCard(const CardConfig &config) override
    {
        const auto it = std::find_if(configs.begin(), configs.end(),
                                     [&](const CardConfig &c) { return c.id == config.id; });
        if (it != configs.end())
            *it = config;
    }
    void clearCardData(const Uuid &) override { }
    void queue(std::function<void()> task) override
    {
        QMetaObject::invokeMethod(&m_tasks, std::move(task), Qt::QueuedConnection);
    }

private:
    QObject m_tasks;
};

} // namespace quillpane
