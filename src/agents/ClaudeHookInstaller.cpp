/*
 * Installs, removes and checks the entries that make Claude Code post its session events to the
 * local push server and reach the MCP endpoint, editing the settings file that the base class
 * reads and writes. install first removes any hook entries recognised as its own, then appends one
 * HTTP hook per event and writes the MCP server entry; only after a successful write does it
 * ensure the session card exists. uninstall removes only entries recognised as its own.
 * checkStatus can also write, restoring a missing MCP entry when the hooks are present. A member
 * of an unexpected type is reported and the file is left unwritten.
 */
#include "agents/ClaudeHookInstaller.h"

#include "agents/AgentSessionCard.h"
#include "agents/HookMap.h"
#include "model/Json.h"
#include "push/LocalPushServer.h"

#include <algorithm>

namespace quillpane {

namespace {

// isOwnHookEntry tests an entry's url or command against this route, and hookURL ends with it, so
// the entries install writes are recognised later.
constexpr const char *kHookRoute = "/hook/claude-code";

// Only a present member that is not an object fails; an absent "mcpServers" passes.
bool serversOfAnotherType(const Json &settings)
{
    const auto it = settings.find("mcpServers");
    return it != settings.end() && !it->is_object();
}

} // namespace

ClaudeHookInstaller::ClaudeHookInstaller(const Services &services, const QString &home, QObject *parent)
    : AgentHookInstaller(services, home, ".claude/settings.json", parent)
{
    // The status is known as soon as the installer exists, and constructing it may already write
    // the MCP entry.
    checkStatus();
}

void ClaudeHookInstaller::install()
{
    std::optional<Json> settings = readOrReport();
    if (!settings)
        return;
    // Both type checks come before any edit, so a file that fails them is not written at all.
    if (const auto key = HookMap::keyOfAnotherType(*settings, kEvents)) {
        reportValueOfAnotherType(*key);
        return;
    }
    if (serversOfAnotherType(*settings)) {
        reportValueOfAnotherType("mcpServers");
        return;
    }
    Json hooks = HookMap::of(*settings);
    // Removing own entries before appending makes a repeated install leave one entry per event
    // instead of piling up copies.
    HookMap::removeOwnEntries(hooks, kEvents, &isOwnHookEntry);
    Json entry = Json::object();
    entry["matcher"] = "";
    Json hook = Json::object();
    hook["type"] = "http";
    hook["url"] = hookURL();
    hook["timeout"] = 5;
    entry["hooks"] = Json::array({ hook });
    HookMap::appendToEach(hooks, kEvents, entry);
    (*settings)["hooks"] = std::move(hooks);

    (*settings)["mcpServers"][kMCPServerName] = mcpEntry();

    // On a failed write the session card is not touched and the status is not set to installed.
    if (!writeOrReport(*settings))
        return;
    ensureSessionCard();
    setStatus(InstallStatus::installed());
}

void ClaudeHookInstaller::uninstall()
{
    std::optional<Json> settings = readOrReport();
    if (!settings)
        return;
    // When this reports false, nothing is written, and the status is set to not installed even if
    // an MCP entry is present.
    if (!HookMap::removeOwnEntriesFromSettings(*settings, kEvents, &isOwnHookEntry)) {
        setStatus(InstallStatus::notInstalled());
        return;
    }

    const auto serversIt = settings->find("mcpServers");
    if (!settings->empty() && serversIt != settings->end() && serversIt->is_object()) {
        // Install writes an object there; anything else is not ours to remove.
        const auto entryIt = serversIt->find(kMCPServerName);
        // A non-object entry under the name is reported and the file is not written, so the hook
        // entries already removed in memory stay on disk.
        if (entryIt != serversIt->end() && !entryIt->is_object()) {
            reportValueOfAnotherType(std::string("mcpServers.") + kMCPServerName);
            return;
        }
        serversIt->erase(kMCPServerName);
        // An "mcpServers" member left empty is removed with it.
        if (serversIt->empty())
            settings->erase("mcpServers");
    }

    if (!writeOrReport(*settings))
        return;
    setStatus(InstallStatus::notInstalled());
}

void ClaudeHookInstaller::checkStatus()
{
    std::string error;
    std::optional<Json> settings = readSettings(&error);
    if (!settings) {
        setErrorUnlessVanished(error);
        return;
    }
    // Without an own hook entry the status is not installed, whatever the MCP section holds.
    if (!HookMap::settingsHaveOwnEntry(*settings, kEvents, &isOwnHookEntry)) {
        setStatus(InstallStatus::notInstalled());
        return;
    }
    const auto serversIt = settings->find("mcpServers");
    // Any value under the name counts as present here, while uninstall requires an object before
    // removing it.
    if (serversIt != settings->end() && serversIt->is_object() && serversIt->contains(kMCPServerName)) {
        setStatus(InstallStatus::installed());
        return;
    }
    if (serversOfAnotherType(*settings)) {
        reportValueOfAnotherType("mcpServers");
        return;
    }
    (*settings)["mcpServers"][kMCPServerName] = mcpEntry();
    if (!writeSettings(*settings, &error)) {
        setErrorUnlessVanished(error);
        return;
    }
    setStatus(InstallStatus::installed());
}

void ClaudeHookInstaller::updateMCPServerURL()
{
    // Only an installed setup is rewritten; read and write errors are ignored.
    if (!status().isInstalled())
        return;
    std::optional<Json> settings = readSettings(nullptr);
    if (!settings || serversOfAnotherType(*settings))
        return;
    (*settings)["mcpServers"][kMCPServerName] = mcpEntry();
    writeSettings(*settings, nullptr);
}

std::string ClaudeHookInstaller::hookURL() const
{
    return "http://127.0.0.1:" + std::to_string(m_services.pushServer.httpPort()) + kHookRoute;
}

std::string ClaudeHookInstaller::mcpServerURL() const
{
    return "http://localhost:" + std::to_string(m_services.pushServer.httpPort()) + "/mcp";
}

Json ClaudeHookInstaller::mcpEntry() const
{
    Json entry = Json::object();
    entry["type"] = "http";
    entry["url"] = mcpServerURL();
    return entry;
}

bool ClaudeHookInstaller::isOwnHookEntry(const Json &entry)
{
    const auto hooksIt = entry.find("hooks");
    // The current form: an entry whose "hooks" array of objects holds any hook with the route in
    // its url or command.
    if (hooksIt != entry.end() && HookMap::isArrayOfObjects(*hooksIt)) {
        return std::any_of(hooksIt->begin(), hooksIt->end(), [](const Json &hook) {
            return HookMap::textMemberHas(hook, "url", kHookRoute)
                || HookMap::textMemberHas(hook, "command", kHookRoute);
        });
    }
    // An older flat entry: its command, else its URL.
    const auto command = entry.find("command");
    // A string command decides alone; the url is consulted only when there is no string command.
    if (command != entry.end() && command->is_string())
        return HookMap::textMemberHas(entry, "command", kHookRoute);
    return HookMap::textMemberHas(entry, "url", kHookRoute);
}

void ClaudeHookInstaller::ensureSessionCard()
{
    AgentSessionCard::ensure(m_services.cards, "claude-code", "Claude Code");
}

} // namespace quillpane
