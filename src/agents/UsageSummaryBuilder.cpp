/*
 * Sorts priced contributions into a total, a today figure and per-day sums keyed by each date's
 * local start of day; finish copies out the seven days ending today.
 */
#include "agents/UsageSummaryBuilder.h"

namespace quillpane {

UsageSummaryBuilder::UsageSummaryBuilder(const LocalCalendar &calendar, TimePoint now)
    : m_calendar(calendar)
    , m_todayStart(calendar.startOfDay(now))
{
}

void UsageSummaryBuilder::add(const AgentUsageStats &stats, std::optional<TimePoint> date)
{
    m_total.add(stats);
    if (!date)
        return;
    const TimePoint day = m_calendar.startOfDay(*date);
    if (day == m_todayStart)
        m_today.add(stats);
    m_days[day].add(stats);
}

AgentUsageSummary UsageSummaryBuilder::finish() const
{
    AgentUsageSummary summary;
    summary.today = m_today;
    summary.total = m_total;
    // i = 6 is six days before today and lands at index 0, so last7Days runs oldest first with
    // today at index 6. A day with nothing added stays zero.
    for (int i = 6; i >= 0; --i) {
        const auto it = m_days.find(m_calendar.addDays(m_todayStart, -i));
        summary.last7Days[static_cast<std::size_t>(6 - i)] = it == m_days.end() ? AgentUsageStats {} : it->second;
    }
    return summary;
}

} // namespace quillpane
