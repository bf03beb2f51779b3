#pragma once

#include <optional>
#include <string>

namespace quillpane {

// One script file found in the plug-in folder.
struct DiscoveredPlugin
{
    std::string id; // the file name
    std::string path; // the full path
    std::string name; // shown name: the file name without interval and extension
    std::optional<double> refreshInterval; // seconds, from the file name

    bool operator==(const DiscoveredPlugin &) const = default;
};

// "disk.usage.5m.py" -> name "disk.usage", interval 300; "weather.sh" -> "weather", no interval.
DiscoveredPlugin parsePluginFileName(const std::string &path);

} // namespace quillpane
