#pragma once

#include "agents/AgentUsageStats.h"
#include "agents/LocalCalendar.h"

#include <map>
#include <optional>

namespace quillpane {

// Sums contributions into today, total and seven local days. The present moment is read once,
// by the caller, so one computation sees one "today".
class UsageSummaryBuilder
{
public:
    using TimePoint = LocalCalendar::TimePoint;

    UsageSummaryBuilder(const LocalCalendar &calendar, TimePoint now);

    // A contribution without a date counts in the total only.
    void add(const AgentUsageStats &stats, std::optional<TimePoint> date);
    AgentUsageSummary finish() const;

private:
    const LocalCalendar &m_calendar;
    TimePoint m_todayStart;
    AgentUsageStats m_today;
    AgentUsageStats m_total;
    std::map<TimePoint, AgentUsageStats> m_days;
};

} // namespace quillpane
