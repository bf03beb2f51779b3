#pragma once

// A card store for the fuzz targets of the push side: card definitions without states, every
// push kept, queued tasks run when the target is told to. Each push is checked on the way in.

#include "checked_push_sink.h"

#include "model/Json.h"
#include "model/records/CardConfig.h"
#include "model/records/PushData.h"
#include "push/PushTarget.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillpane::fuzz {

// What every push must be, whoever decoded it: within the action bounds, and the same push
// again after an encode and decode.
inline void checkPush(const PushData &data)
{
    checkActionBounds(data);
    check(PushData::fromJson(json::parse(json::dump(toJson(data)))) == data);
}

class MemoryPushTarget : public PushTarget
{
public:
    std::vector<CardConfig> configs;
    std::size_t pushes = 0;

    std::vector<std::string> pushCardIdentifiers() const override
    {
        std::vector<std::string> ids;
        for (const CardConfig &config : configs)
            if (const std::string *id = config.source.pushIdentifier())
                ids.push_back(*id);
        return ids;
    }
    std::optional<std::string> handlePush(const PushData &data, bool) override
    {
        checkPush(data);
        ++pushes;
        return std::nullopt;
    }
    const std::vector<CardConfig> &cardConfigs() const override { return configs; }
    const CardState *state(const Uuid &) const override { return nullptr; }
    void addCard(const CardConfig &config) override { configs.push_back(config); }
    void updateCard(const CardConfig &config) override
    {
        const auto it = std::find_if(configs.begin(), configs.end(), [&](const CardConfig &c) { return c.id == config.id; });
        if (it != configs.end())
            *it = config;
    }
    void clearCardData(const Uuid &) override { }
    void queue(std::function<void()> task) override { m_tasks.push_back(std::move(task)); }

    // Runs what was queued, as the event loop's next turn would.
    void runQueued()
    {
        while (!m_tasks.empty()) {
            auto tasks = std::move(m_tasks);
            m_tasks.clear();
            for (auto &task : tasks)
                task();
        }
    }

private:
    std::vector<std::function<void()>> m_tasks;
};

} // namespace quillpane::fuzz
