/*
 * Finds local midnights with an ICU Gregorian calendar set to one time zone: the start of the day
 * holding a time point, and the start of a day some days after a given one. Time points cross to
 * ICU as whole milliseconds, floored. startOfDay keeps the bounds of the last day it computed so
 * that times within that day skip ICU. Both methods are const yet change the calendar's fields.
 */
#include "agents/LocalCalendar.h"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

namespace quillpane {

namespace {

using namespace std::chrono;

UDate toUDate(LocalCalendar::TimePoint when)
{
    // floor rounds times before the epoch down: -1.5 ms becomes -2 ms.
    return static_cast<UDate>(floor<milliseconds>(when).time_since_epoch().count());
}

LocalCalendar::TimePoint fromUDate(UDate ms)
{
    return LocalCalendar::TimePoint(duration_cast<system_clock::duration>(milliseconds(static_cast<std::int64_t>(ms))));
}

} // namespace

LocalCalendar::LocalCalendar(const std::string &zoneId)
{
    UErrorCode status = U_ZERO_ERROR;
    // An empty id selects the system's default zone.
    icu::TimeZone *zone = zoneId.empty() ? icu::TimeZone::createDefault()
                                         : icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneId));
    // Adopts the zone; an unknown id gives ICU's "Etc/Unknown", which behaves as UTC.
    m_calendar = std::make_unique<icu::GregorianCalendar>(zone, icu::Locale::getRoot(), status);
    // If the calendar cannot be built, it falls back to GMT.
    if (U_FAILURE(status))
        m_calendar = std::make_unique<icu::GregorianCalendar>(icu::TimeZone::getGMT()->clone(), status);
    // A midnight skipped by a daylight-saving jump resolves to the next valid time, so such a day
    // starts at, say, 01:00.
    m_calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
}

LocalCalendar::~LocalCalendar() = default;

LocalCalendar::TimePoint LocalCalendar::startOfDay(TimePoint when) const
{
    // Cached bounds are half-open: the end is the next day's start.
    if (when >= m_cachedStart && when < m_cachedEnd)
        return m_cachedStart;
    UErrorCode status = U_ZERO_ERROR;
    m_calendar->setTime(toUDate(when), status);
    m_calendar->set(UCAL_HOUR_OF_DAY, 0);
    m_calendar->set(UCAL_MINUTE, 0);
    m_calendar->set(UCAL_SECOND, 0);
    m_calendar->set(UCAL_MILLISECOND, 0);
    const UDate start = m_calendar->getTime(status);
    // The end comes from the calendar, not start plus 24 hours, because days around a
    // daylight-saving change last 23 or 25 hours.
    m_calendar->add(UCAL_DATE, 1, status);
    m_calendar->set(UCAL_HOUR_OF_DAY, 0);
    const UDate end = m_calendar->getTime(status);
    // On failure the UTC day is returned and the cache is left unchanged.
    if (U_FAILURE(status))
        return floor<days>(when);
    m_cachedStart = fromUDate(start);
    m_cachedEnd = fromUDate(end);
    return m_cachedStart;
}

LocalCalendar::TimePoint LocalCalendar::addDays(TimePoint startOfDay, int days) const
{
    UErrorCode status = U_ZERO_ERROR;
    m_calendar->setTime(toUDate(startOfDay), status);
    m_calendar->add(UCAL_DATE, days, status);
    m_calendar->set(UCAL_HOUR_OF_DAY, 0);
    m_calendar->set(UCAL_MINUTE, 0);
    m_calendar->set(UCAL_SECOND, 0);
    m_calendar->set(UCAL_MILLISECOND, 0);
    const UDate result = m_calendar->getTime(status);
    // The fallback adds fixed 24-hour days.
    return U_FAILURE(status) ? startOfDay + std::chrono::days(days) : fromUDate(result);
}

} // namespace quillpane
