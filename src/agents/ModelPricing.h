#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace quillpane {

// Prices in US dollars per one million tokens.
struct ModelPricing
{
    double inputPer1M = 0;
    double outputPer1M = 0;
    double cacheReadPer1M = 0;
    double cacheWritePer1M = 0;

    bool operator==(const ModelPricing &) const = default;

    // The fixed tables, built once on first use (thread-safe) and never changed.
    static const std::map<std::string, ModelPricing, std::less<>> &claudePrices();
    static const std::map<std::string, ModelPricing, std::less<>> &openAIPrices();

    // Never fail: an unknown name falls back to family rules, then to a default row.
    static ModelPricing claudePricing(std::string_view model);
    static ModelPricing openAIPricing(std::string_view model);

    // One Claude reply: every cache-creation token at the cache-write price.
    double claudeCost(std::int64_t input, std::int64_t output, std::int64_t cacheRead,
                      std::int64_t cacheCreation) const;
    // One Codex session: reasoning tokens at the output price, cached input at the cache-read
    // price on top of the full input count.
    double codexCost(std::int64_t input, std::int64_t cachedInput, std::int64_t output,
                     std::int64_t reasoningOutput) const;
};

} // namespace quillpane
