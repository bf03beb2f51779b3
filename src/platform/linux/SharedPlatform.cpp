/*
 * Keeps one function-local static for each defaults domain and for the secret store. Each is built
 * on first call and returned by reference after that, so every caller shares one object.
 */
#include "platform/linux/SharedPlatform.h"

#include "platform/linux/JsonFileUserDefaults.h"
#include "platform/linux/LibsecretStore.h"

namespace quillpane::sharedPlatform {

UserDefaults &standardDefaults()
{
    static JsonFileUserDefaults defaults(JsonFileUserDefaults::standardPath());
    return defaults;
}

UserDefaults &appGroupDefaults()
{
    static JsonFileUserDefaults defaults(JsonFileUserDefaults::suitePath("group.com.quillpane"));
    return defaults;
}

SecretStore &secretStore()
{
    static LibsecretStore store;
    return store;
}

} // namespace quillpane::sharedPlatform
