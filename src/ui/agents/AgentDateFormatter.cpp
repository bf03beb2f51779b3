/*
 * Wraps two ICU formatters that are built once per instance: a SimpleDateFormat for checkpoint
 * dates and a RelativeDateTimeFormatter for relative times. The constructor falls back to the root
 * locale when the pattern formatter cannot be built. When the relative formatter cannot be built,
 * relativeTime returns empty strings.
 */
#include "ui/agents/AgentDateFormatter.h"

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <cmath>

namespace quillpane {

namespace {

std::string utf8(const icu::UnicodeString &text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace

AgentDateFormatter::AgentDateFormatter(const std::string &localeId, const std::string &zoneId)
{
    // An empty id uses ICU's default locale.
    const icu::Locale locale = localeId.empty() ? icu::Locale::getDefault() : icu::Locale(localeId.c_str());
    UErrorCode status = U_ZERO_ERROR;
    m_date = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(checkpointPattern), locale, status);
    if (U_FAILURE(status)) {
        // status is reset before the retry, because ICU calls do nothing while status already
        // holds an error.
        status = U_ZERO_ERROR;
        m_date = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(checkpointPattern),
                                                         icu::Locale::getRoot(), status);
    }
    // Without a zone id the formatter keeps ICU's default zone. adoptTimeZone takes ownership of
    // the zone it is given.
    if (!zoneId.empty())
        m_date->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneId)));

    status = U_ZERO_ERROR;
    // The relative formatter uses the requested locale even when the date formatter fell back to
    // root.
    m_relative = std::make_unique<icu::RelativeDateTimeFormatter>(locale, nullptr, UDAT_STYLE_SHORT,
                                                                  UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_FAILURE(status))
        m_relative.reset();
}

AgentDateFormatter::~AgentDateFormatter() = default;

std::string AgentDateFormatter::checkpointDate(std::chrono::sys_seconds moment) const
{
    icu::UnicodeString out;
    // sys_seconds counts seconds since the Unix epoch, while UDate counts milliseconds, hence the
    // factor of 1000.
    const UDate millis = static_cast<UDate>(moment.time_since_epoch().count()) * 1000.0;
    m_date->format(millis, out);
    return utf8(out);
}

std::string AgentDateFormatter::relativeTime(AgentTime moment, AgentTime now) const
{
    // A negative distance means the moment lies in the past, which ICU writes as "ago".
    const double seconds = (moment - now).count();
    struct Step
    {
        double seconds;
        URelativeDateTimeUnit unit;
    };
    static constexpr Step steps[] = {
        { 365.0 * 86400, UDAT_REL_UNIT_YEAR }, { 30.0 * 86400, UDAT_REL_UNIT_MONTH },
        { 7.0 * 86400, UDAT_REL_UNIT_WEEK },   { 86400, UDAT_REL_UNIT_DAY },
        { 3600, UDAT_REL_UNIT_HOUR },          { 60, UDAT_REL_UNIT_MINUTE },
    };
    double count = std::trunc(seconds);
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    // The steps run from largest to smallest, and the first one the absolute distance reaches is
    // used, with the count truncated toward zero. For example, -5400 s reaches 3600 and gives
    // trunc(-1.5) = -1 hour, "1 hr. ago". A distance under 60 s stays in seconds.
    for (const Step &step : steps)
        if (std::fabs(seconds) >= step.seconds) {
            count = std::trunc(seconds / step.seconds);
            unit = step.unit;
            break;
        }
    // A NaN or infinite distance is written as zero instead of being passed to ICU.
    if (!std::isfinite(count))
        count = 0;
    if (!m_relative)
        return {};
    icu::UnicodeString out;
    UErrorCode status = U_ZERO_ERROR;
    // A moment not after now is written as past, even when less than a unit away.
    m_relative->formatNumeric(count == 0 && seconds <= 0 ? -0.0 : count, unit, out, status);
    // Any ICU failure yields an empty string, just as a missing formatter does.
    return U_FAILURE(status) ? std::string() : utf8(out);
}

} // namespace quillpane
