/*
 * Keeps 128-bit token and request sums per bucket, where a bucket is a (day, model id) pair and
 * each model name is interned once in m_models. Callers fetch a bucket handle and add or subtract
 * through it; handles index m_entries, which only grows. forEachPriced clamps each bucket's sums
 * to 64 bits, prices them and feeds summary or modelUsage in a fixed order.
 */
#include "agents/UsageTotals.h"

#include "agents/UsageSummaryBuilder.h"

#include <algorithm>

namespace quillpane {

namespace {

std::int64_t clamp64(__int128 value)
{
    // Saturates rather than wraps, so an out-of-range sum reads as the nearest 64-bit bound.
    if (value > INT64_MAX)
        return INT64_MAX;
    if (value < INT64_MIN)
        return INT64_MIN;
    return static_cast<std::int64_t>(value);
}

} // namespace

UsageTotals::Bucket UsageTotals::bucket(std::int64_t day, std::string_view model)
{
    auto named = m_modelIds.find(model);
    if (named == m_modelIds.end()) {
        // A new name's id is its index in m_models, which the emplace_back below fills.
        named = m_modelIds.emplace(std::string(model), static_cast<std::uint32_t>(m_models.size())).first;
        m_models.emplace_back(model);
    }
    const auto [it, added] =
        m_bucketIds.try_emplace(std::make_pair(day, named->second), static_cast<Bucket>(m_entries.size()));
    if (added)
        m_entries.push_back(Entry { day, named->second, {} });
    return it->second;
}

std::int64_t UsageTotals::dayOf(const LocalCalendar &calendar, TimePoint when)
{
    return calendar.startOfDay(when).time_since_epoch().count();
}

void UsageTotals::Sums::add(const TokenCounts &counts, std::int64_t requestCount, int sign)
{
    // The count is widened before the multiply, so even -1 times INT64_MIN stays exact.
    for (std::size_t i = 0; i < 4; ++i)
        tokens[i] += static_cast<__int128>(sign) * counts.counts[i];
    requests += static_cast<__int128>(sign) * requestCount;
}

void UsageTotals::add(Bucket bucket, const TokenCounts &tokens, std::int64_t requests, int sign)
{
    m_entries[bucket].sums.add(tokens, requests, sign);
}

void UsageTotals::add(Bucket bucket, const Sums &sums, int sign)
{
    Sums &into = m_entries[bucket].sums;
    for (std::size_t i = 0; i < 4; ++i)
        into.tokens[i] += sign * sums.tokens[i];
    into.requests += sign * sums.requests;
}

template<typename Visit> void UsageTotals::forEachPriced(const Price &price, Visit visit) const
{
    std::vector<const Entry *> order;
    order.reserve(m_entries.size());
    // Buckets whose requests were all taken away are skipped, though their entries remain.
    for (const Entry &entry : m_entries)
        if (entry.sums.requests != 0)
            order.push_back(&entry);
    // Sorting by day, then model name, makes the visit order, and any floating sum built from it,
    // independent of the order buckets were made. kUndated, being INT64_MIN, sorts first.
    std::sort(order.begin(), order.end(), [this](const Entry *a, const Entry *b) {
        return a->day != b->day ? a->day < b->day : m_models[a->model] < m_models[b->model];
    });
    for (const Entry *entry : order) {
        AgentUsageStats stats;
        stats.inputTokens = clamp64(entry->sums.tokens[0]);
        stats.outputTokens = clamp64(entry->sums.tokens[1]);
        stats.cacheCreationTokens = clamp64(entry->sums.tokens[2]);
        stats.cacheReadTokens = clamp64(entry->sums.tokens[3]);
        stats.requestCount = clamp64(entry->sums.requests);
        stats.totalCost = price(m_models[entry->model], stats);
        visit(*entry, m_models[entry->model], stats);
    }
}

AgentUsageSummary UsageTotals::summary(const LocalCalendar &calendar, TimePoint now, const Price &price) const
{
    UsageSummaryBuilder builder(calendar, now);
    forEachPriced(price, [&builder](const Entry &entry, const std::string &, const AgentUsageStats &stats) {
        // The day is stored as a TimePoint tick count, so it is rebuilt from that count; undated
        // buckets count in the total only.
        if (entry.day == kUndated)
            builder.add(stats, std::nullopt);
        else
            builder.add(stats, TimePoint(TimePoint::duration(entry.day)));
    });
    return builder.finish();
}

ModelUsage UsageTotals::modelUsage(const Price &price) const
{
    ModelUsage out;
    forEachPriced(price, [&out](const Entry &, const std::string &model, const AgentUsageStats &stats) {
        out[model].add(stats);
    });
    return out;
}

} // namespace quillpane
