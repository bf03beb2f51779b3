#pragma once

#include "platform/UserDefaults.h"

namespace quillpane {

// User defaults in memory; counts writes so tests can see that a change was stored.
class FakeUserDefaults : public UserDefaults
{
public:
    FakeUserDefaults() = default;
    explicit FakeUserDefaults(Json seed);

    std::optional<Json> value(const std::string &key) const override;
    void setValue(const std::string &key, const Json &value) override;
    void remove(const std::string &key) override;

    const Json &values() const { return m_values; }
    int writeCount() const { return m_writes; }

private:
    Json m_values = Json::object();
    int m_writes = 0;
};

} // namespace quillpane
