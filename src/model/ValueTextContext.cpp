/*
 * Builds the context that value texts use from the environment: a locale id taken from the locale
 * variables and cut down to the form ICU accepts, and the time from the system clock. Each call to
 * current() reads both again.
 */
#include "model/ValueTextContext.h"

#include <chrono>
#include <cstdlib>
#include <string_view>

namespace quillpane {

ValueTextContext ValueTextContext::current()
{
    ValueTextContext context;
    context.locale =
        localeFromEnvironment(std::getenv("LC_ALL"), std::getenv("LC_NUMERIC"), std::getenv("LANG"));
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    context.now = std::chrono::duration<double>(sinceEpoch).count();
    return context;
}

std::string ValueTextContext::localeFromEnvironment(const char *lcAll, const char *lcNumeric,
                                                    const char *lang)
{
    std::string_view name;
    // LC_ALL comes first, then LC_NUMERIC, then LANG. An empty value counts as unset, so LC_ALL=""
    // falls through to the next variable.
    for (const char *candidate : { lcAll, lcNumeric, lang }) {
        if (candidate && *candidate) {
            name = candidate;
            break;
        }
    }
    // find_first_of returns npos when the name has neither '.' nor '@', and substr(0, npos) then
    // keeps the whole name. For "de_DE.UTF-8@euro" the cut is at the first of the two, which gives
    // "de_DE".
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX")
        return "en_US_POSIX";
    return std::string(name);
}

} // namespace quillpane
