/*
 * Keeps defaults in one JSON object and counts every set and remove as a write.
 */
#include "fakes/FakeUserDefaults.h"

namespace quillpane {

// A seed that is not a JSON object is replaced by an empty object.
FakeUserDefaults::FakeUserDefaults(Json seed)
    : m_values(seed.is_object() ? std::move(seed) : Json::object())
{
}

std::optional<Json> FakeUserDefaults::value(const std::string &key) const
{
    const auto it = m_values.find(key);
    if (it == m_values.end())
        return std::nullopt;
    return *it;
}

void FakeUserDefaults::setValue(const std::string &key, const Json &value)
{
    m_values[key] = value;
    ++m_writes;
}

void FakeUserDefaults::remove(const std::string &key)
{
    m_values.erase(key);
    // Removing an absent key still counts as a write.
    ++m_writes;
}

} // namespace quillpane
