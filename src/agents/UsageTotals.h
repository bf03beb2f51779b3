#pragma once

#include "agents/AgentUsageStats.h"
#include "agents/LocalCalendar.h"
#include "agents/TokenCounts.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quillpane {

// Exact token sums per (local day, model): contributions are added and taken away again as
// logs grow, shrink or vanish, and in whatever order that happens the sums end the same. The
// cost is priced from the sums of each (day, model) at the end, so equal sums give equal
// totals to the last bit. Model names are held once each.
class UsageTotals
{
public:
    using TimePoint = LocalCalendar::TimePoint;
    // The cost of `stats` (token counts only) under `model`.
    using Price = std::function<double(std::string_view model, const AgentUsageStats &stats)>;

    // A (day, model) pair: the handle contributions are added under.
    using Bucket = std::uint32_t;
    // The day of a contribution without a date.
    static constexpr std::int64_t kUndated = INT64_MIN;

    struct Sums
    {
        // Wide enough that no sequence of 64-bit counts overflows it; cut to 64 bits on the way out.
        __int128 tokens[4] {};
        __int128 requests = 0;

        void add(const TokenCounts &counts, std::int64_t requestCount, int sign);
    };

    // `day`: the start of a local day, as counted by TimePoint, or kUndated.
    Bucket bucket(std::int64_t day, std::string_view model);
    static std::int64_t dayOf(const LocalCalendar &calendar, TimePoint when);

    // `sign` +1 adds the contribution of `requests` requests, -1 takes it away.
    void add(Bucket bucket, const TokenCounts &tokens, std::int64_t requests, int sign);
    void add(Bucket bucket, const Sums &sums, int sign);

    AgentUsageSummary summary(const LocalCalendar &calendar, TimePoint now, const Price &price) const;
    ModelUsage modelUsage(const Price &price) const;

private:
    struct Entry
    {
        std::int64_t day;
        std::uint32_t model;
        Sums sums;
    };
    struct KeyHash
    {
        std::size_t operator()(const std::pair<std::int64_t, std::uint32_t> &key) const noexcept
        {
            return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(key.first) * 0x9E3779B97F4A7C15ull + key.second);
        }
    };
    struct NameHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>()(name); }
    };

    // The counted entries in a fixed order, each with its stats priced.
    template<typename Visit> void forEachPriced(const Price &price, Visit visit) const;

    std::vector<std::string> m_models;
    std::unordered_map<std::string, std::uint32_t, NameHash, std::equal_to<>> m_modelIds;
    std::vector<Entry> m_entries;
    std::unordered_map<std::pair<std::int64_t, std::uint32_t>, Bucket, KeyHash> m_bucketIds;
};

} // namespace quillpane
