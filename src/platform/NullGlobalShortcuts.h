#pragma once

#include "platform/GlobalShortcuts.h"

#include <set>

namespace quillpane {

// For a process without a key grab: remembers which names are switched on, grabs nothing.
class NullGlobalShortcuts : public GlobalShortcuts
{
public:
    void setEnabled(const std::string &name, bool enabled) override
    {
        if (enabled)
            m_enabled.insert(name);
        else
            m_enabled.erase(name);
    }
    bool isEnabled(const std::string &name) const override { return m_enabled.count(name) != 0; }

private:
    std::set<std::string> m_enabled;
};

} // namespace quillpane
