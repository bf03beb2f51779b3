#pragma once

#include <chrono>
#include <memory>
#include <string>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Calendar;
U_NAMESPACE_END

namespace quillpane {

// Local calendar days in one time zone (Gregorian). Not shared between threads: each
// computation makes its own.
class LocalCalendar
{
public:
    using TimePoint = std::chrono::system_clock::time_point;

    // An IANA zone id such as "Europe/Berlin"; empty for the system's zone.
    explicit LocalCalendar(const std::string &zoneId = {});
    ~LocalCalendar();
    LocalCalendar(const LocalCalendar &) = delete;
    LocalCalendar &operator=(const LocalCalendar &) = delete;

    // The first moment of the local day that holds `when` (not always 00:00 where a
    // daylight-saving change skips midnight).
    TimePoint startOfDay(TimePoint when) const;
    // Calendar arithmetic: a day of 23 or 25 hours still lands on the start of a day.
    TimePoint addDays(TimePoint startOfDay, int days) const;

private:
    std::unique_ptr<icu::Calendar> m_calendar;
    // The last day looked up, as [start, end): most lines of a log fall on the same day.
    mutable TimePoint m_cachedStart {};
    mutable TimePoint m_cachedEnd {};
};

} // namespace quillpane
