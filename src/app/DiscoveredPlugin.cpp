/*
 * Reads a plug-in script's id, shown name and refresh interval from its path alone, looking only
 * at the file name after the last slash.
 */
#include "app/DiscoveredPlugin.h"

#include "sources/ScriptExecutor.h"

#include <vector>

namespace quillpane {

DiscoveredPlugin parsePluginFileName(const std::string &path)
{
    DiscoveredPlugin plugin;
    const auto slash = path.rfind('/');
    plugin.id = slash == std::string::npos ? path : path.substr(slash + 1);
    plugin.path = path;

    const std::string &fileName = plugin.id;
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const auto dot = fileName.find('.', start);
        parts.push_back(fileName.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    // At least three parts, so an interval sits between a name and an extension: "a.5m" has only
    // two parts, falls through and is shown as "a".
    if (parts.size() >= 3 && ScriptExecutor::parseInterval(parts[parts.size() - 2])) {
        std::string name;
        for (std::size_t i = 0; i + 2 < parts.size(); ++i) {
            if (i > 0)
                name += '.';
            name += parts[i];
        }
        plugin.name = name;
        plugin.refreshInterval = ScriptExecutor::intervalFromFileName(fileName);
        return plugin;
    }
    // Without its last extension; a leading dot alone is no extension.
    const auto lastDot = fileName.rfind('.');
    // ".bashrc" keeps its whole name, and "notes.tar.gz" is shown as "notes.tar".
    plugin.name = (lastDot == std::string::npos || lastDot == 0) ? fileName : fileName.substr(0, lastDot);
    return plugin;
}

} // namespace quillpane
