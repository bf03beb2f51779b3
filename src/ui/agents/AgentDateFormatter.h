#pragma once

// The dates the agent views write: a checkpoint's moment and how long ago an agent was last
// active, in the user's locale and time zone (ICU's, from the environment) unless told.

#include "agents/AgentMessage.h"

#include <chrono>
#include <memory>
#include <string>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class SimpleDateFormat;
class RelativeDateTimeFormatter;
U_NAMESPACE_END

namespace quillpane {

class AgentDateFormatter
{
public:
    static constexpr const char *checkpointPattern = "EEE d MMM h:mma";

    // localeId such as "en_US" and an IANA zone id; empty for the user's own.
    explicit AgentDateFormatter(const std::string &localeId = {}, const std::string &zoneId = {});
    ~AgentDateFormatter();
    AgentDateFormatter(const AgentDateFormatter &) = delete;
    AgentDateFormatter &operator=(const AgentDateFormatter &) = delete;

    // "Tue 3 Dec 4:05PM".
    std::string checkpointDate(std::chrono::sys_seconds moment) const;
    // `moment` relative to `now` in the short units style: "5 min. ago", "in 2 hr.". The unit is
    // the largest one the distance reaches, from seconds to years.
    std::string relativeTime(AgentTime moment, AgentTime now) const;

private:
    std::unique_ptr<icu::SimpleDateFormat> m_date;
    std::unique_ptr<icu::RelativeDateTimeFormatter> m_relative;
};

} // namespace quillpane
