#pragma once

#include <string>

namespace quillpane {

// What value texts depend on besides the value: the locale of decimal-style numbers and the
// current time of timer texts. Passed in so that tests can pin both.
struct ValueTextContext
{
    // An ICU locale id such as "en_US" or "de_DE".
    std::string locale = "en_US_POSIX";
    // Seconds since 1970.
    double now = 0;

    // The user's locale from the environment and the system clock.
    static ValueTextContext current();

    // The first non-empty of LC_ALL, LC_NUMERIC and LANG, as an ICU locale id: the POSIX
    // codeset and modifier are dropped ("de_DE.UTF-8" -> "de_DE"); "C", "POSIX" and nothing at
    // all give "en_US_POSIX". Null pointers count as unset.
    static std::string localeFromEnvironment(const char *lcAll, const char *lcNumeric, const char *lang);
};

} // namespace quillpane
