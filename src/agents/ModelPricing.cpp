/*
 * Turns a model name into per-million-token prices and turns token counts into a cost.
 * claudePricing and openAIPricing each search one fixed table. They try the exact key first, then
 * looser name matches, and end at a fixed default row, so a lookup always returns prices.
 * claudeCost and codexCost weigh each count by its price through term and add the results.
 */
#include "agents/ModelPricing.h"

#include "model/Text.h"

#include <cctype>

namespace quillpane {

namespace {

using Table = std::map<std::string, ModelPricing, std::less<>>;

constexpr ModelPricing kClaudeFallback { 3.0, 15.0, 0.18, 0.18 };
constexpr ModelPricing kOpenAIFallback { 2.5, 10.0, 0.25, 0.25 };

// The cost of `count` tokens at `price` per million: 2000 tokens at 3.0 give 3.0 * 2000 / 1e6 =
// 0.006.
double term(double price, std::int64_t count)
{
    return price * static_cast<double>(count) / 1'000'000.0;
}

} // namespace

const Table &ModelPricing::claudePrices()
{
    // A function-local static, so it is built on the first call and later calls share the same
    // table.
    static const Table table {
        { "claude-opus-4-5-20251101", { 15.0, 75.0, 0.9375, 0.9375 } },
        { "claude-sonnet-4-20250514", { 3.0, 15.0, 0.18, 0.18 } },
        { "claude-sonnet-4-5-20250929", { 3.0, 15.0, 0.18, 0.18 } },
        { "claude-haiku-4-5-20251001", { 0.8, 4.0, 0.048, 0.048 } },
        { "claude-3-5-sonnet-20241022", { 3.0, 15.0, 0.18, 0.18 } },
        { "claude-3-5-haiku-20241022", { 0.8, 4.0, 0.048, 0.048 } },
        { "claude-3-opus-20240229", { 15.0, 75.0, 0.9375, 0.9375 } },
    };
    return table;
}

const Table &ModelPricing::openAIPrices()
{
    static const Table table {
        { "gpt-5-codex", { 2.5, 10.0, 0.25, 0.25 } }, { "gpt-5", { 5.0, 15.0, 0.5, 0.5 } },
        { "gpt-4o", { 2.5, 10.0, 1.25, 1.25 } },      { "gpt-4o-mini", { 0.15, 0.6, 0.075, 0.075 } },
        { "o1", { 15.0, 60.0, 7.5, 7.5 } },           { "o1-mini", { 1.1, 4.4, 0.55, 0.55 } },
    };
    return table;
}

ModelPricing ModelPricing::claudePricing(std::string_view model)
{
    const Table &table = claudePrices();
    if (const auto it = table.find(model); it != table.end())
        return it->second;
    // Map iteration follows key order, so when several bases prefix the model, the first key in
    // that order wins. Only a base longer than ten characters counts, so
    // "claude-sonnet-4-20250514-v2" takes that key's row.
    for (const auto &[key, pricing] : table) {
        // A key's base ends before its first digit, except that "claude-" keys are never cut.
        std::string_view base = key;
        if (!base.starts_with("claude-")) {
            for (std::size_t i = 0; i < base.size(); ++i)
                if (std::isdigit(static_cast<unsigned char>(base[i]))) {
                    base = base.substr(0, i);
                    break;
                }
        }
        if (base.size() > 10 && model.starts_with(base))
            return pricing;
    }
    // Family words are tested in this order, so a name holding both "opus" and "sonnet" prices as
    // opus. A name like "claude-opus-4-1" matches no key as a prefix and lands here.
    if (model.find("opus") != std::string_view::npos)
        return table.at("claude-opus-4-5-20251101");
    if (model.find("haiku") != std::string_view::npos)
        return table.at("claude-haiku-4-5-20251001");
    if (model.find("sonnet") != std::string_view::npos)
        return table.at("claude-sonnet-4-20250514");
    return kClaudeFallback;
}

ModelPricing ModelPricing::openAIPricing(std::string_view model)
{
    const Table &table = openAIPrices();
    if (const auto it = table.find(model); it != table.end())
        return it->second;
    // Only the substring tests ignore case; the exact lookup above is case-sensitive.
    const std::string lower = text::toLower(model);
    static constexpr std::pair<std::string_view, std::string_view> kTests[] = {
        { "gpt-5-codex", "gpt-5-codex" }, { "codex", "gpt-5-codex" }, { "gpt-5", "gpt-5" },
        { "gpt-4o-mini", "gpt-4o-mini" }, { "gpt-4o", "gpt-4o" },     { "o1-mini", "o1-mini" },
        { "o1", "o1" },
    };
    // Longer needles come first, so "gpt-4o-mini" is not taken by "gpt-4o", nor "o1-mini" by "o1".
    // For example, "GPT-4o-Mini-2024" lowers to "gpt-4o-mini-2024" and takes the gpt-4o-mini row.
    // Every row named here must be a key of the table, because the found iterator is dereferenced
    // directly.
    for (const auto &[needle, row] : kTests)
        if (lower.find(needle) != std::string::npos)
            return table.find(row)->second;
    return kOpenAIFallback;
}

double ModelPricing::claudeCost(std::int64_t input, std::int64_t output, std::int64_t cacheRead,
                                std::int64_t cacheCreation) const
{
    return term(inputPer1M, input) + term(outputPer1M, output) + term(cacheReadPer1M, cacheRead) +
           term(cacheWritePer1M, cacheCreation);
}

double ModelPricing::codexCost(std::int64_t input, std::int64_t cachedInput, std::int64_t output,
                               std::int64_t reasoningOutput) const
{
    // Summed as doubles so that two huge counts cannot overflow.
    return term(inputPer1M, input) +
           outputPer1M * (static_cast<double>(output) + static_cast<double>(reasoningOutput)) / 1'000'000.0 +
           term(cacheReadPer1M, cachedInput);
}

} // namespace quillpane
