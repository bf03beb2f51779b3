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
    // Builds at once, as an in-memory domain does, and counts it apart.
    void setValueBuilder(const std::string &key, Builder build) override
    {
        ++m_builtWrites;
        setValue(key, build());
    }

    const Json &values() const { return m_values; }
    int writeCount() const { return m_writes; }
    // How many writes were given as a builder (to be made off the caller's thread).
    int builtWriteCount() const { return m_builtWrites; }

private:
    Json m_values = Json::object();
    int m_writes = 0;
    int m_builtWrites = 0;
};

} // namespace quillpane
