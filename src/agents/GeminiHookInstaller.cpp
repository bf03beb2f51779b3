/*
 * Installs, removes and checks a Gemini CLI hook that forwards each hook event's JSON to the local
 * push server. Install writes the executable forwarding script first, then rewrites the settings'
 * "hooks" member through HookMap so that each of the named events ends with one fresh own entry,
 * then makes sure the session card exists. Uninstall takes the own entries out of the settings
 * before deleting the script. The status is installed only when the settings hold an own entry and
 * the script file exists, and a step that fails stops there, leaving the later steps undone.
 */
#include "agents/GeminiHookInstaller.h"

#include "agents/AgentSessionCard.h"
#include "agents/HookMap.h"
#include "model/Json.h"
#include "platform/AtomicFile.h"
#include "push/LocalPushServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace quillpane {

GeminiHookInstaller::GeminiHookInstaller(const Services &services, const QString &home, QObject *parent)
    : AgentHookInstaller(services, home, ".gemini/settings.json", parent)
    , m_scriptPath(homeOr(home) + "/.gemini/quillpane-hook.sh")
{
    checkStatus();
}

// The port goes into a loopback URL; curl's own output and errors are discarded, so the only thing
// the script prints is the empty JSON object at its end.
std::string GeminiHookInstaller::scriptText(std::uint16_t port)
{
    // The event goes to curl on its standard input: as an argument, an event over the
    // kernel's 128 KiB limit per argument would never be sent.
    return "#!/bin/bash\n"
           "# Quillpane hook for Gemini CLI \u2014 reads JSON from stdin and POSTs to local push server\n"
           "INPUT=$(cat)\n"
           "printf '%s' \"$INPUT\" | curl -s -X POST \"http://127.0.0.1:"
        + std::to_string(port)
        + "/hook/gemini-cli\"   -H \"Content-Type: application/json\"   --data-binary @- > /dev/null 2>&1\n"
          "echo '{}'";
}

void GeminiHookInstaller::install()
{
    const QString dir = geminiDir();
    // An existing folder is used as it is; mkpath also creates any missing parent folders.
    if (!QFileInfo(dir).isDir() && !QDir().mkpath(dir)) {
        setStatus(InstallStatus::error("Cannot create folder " + dir.toStdString()));
        return;
    }
    // Our own file: a link in its place is replaced rather than written through, so no
    // other file becomes executable.
    AtomicFile::Options options;
    // Owner may read, write and execute; group and others may read and execute.
    options.mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    options.followSymlink = false;
    QString writeError;
    if (!AtomicFile::write(m_scriptPath, QByteArray::fromStdString(scriptText(m_services.pushServer.httpPort())),
                           options, &writeError)) {
        setStatus(InstallStatus::error(writeError.toStdString()));
        return;
    }

    // The settings are read only after the script is written, so a settings failure leaves the new
    // script in place.
    std::optional<Json> settings = readOrReport();
    if (!settings)
        return;
    // A "hooks" value or event value of another type is reported by its key rather than replaced,
    // so no user data is overwritten.
    if (const auto key = HookMap::keyOfAnotherType(*settings, kEvents)) {
        reportValueOfAnotherType(*key);
        return;
    }
    Json hooks = HookMap::of(*settings);
    // Removing before appending keeps a reinstall from doubling the entry: an event holding
    // [other, own] ends as [other, new own].
    HookMap::removeOwnEntries(hooks, kEvents, &isOwnHookEntry);
    HookMap::appendToEach(hooks, kEvents, ownEntry());
    (*settings)["hooks"] = std::move(hooks);
    if (!writeOrReport(*settings))
        return;
    ensureSessionCard();
    setStatus(InstallStatus::installed());
}

void GeminiHookInstaller::uninstall()
{
    std::optional<Json> settings = readOrReport();
    if (!settings)
        return;
    // The settings are written back whenever they have a "hooks" object, even if no own entry was
    // found; a failed write keeps the script.
    if (HookMap::removeOwnEntriesFromSettings(*settings, kEvents, &isOwnHookEntry) && !writeOrReport(*settings))
        return;
    const QFileInfo script(m_scriptPath);
    // isSymLink covers a dangling link, for which exists() is false.
    if (script.exists() || script.isSymLink()) {
        QFile file(m_scriptPath);
        if (!file.remove()) {
            setStatus(InstallStatus::error(file.errorString().toStdString()));
            return;
        }
    }
    setStatus(InstallStatus::notInstalled());
}

void GeminiHookInstaller::checkStatus()
{
    // Without the Gemini folder there is nothing to read, so this counts as not installed.
    if (!QFileInfo(geminiDir()).isDir()) {
        setStatus(InstallStatus::notInstalled());
        return;
    }
    std::string error;
    std::optional<Json> settings = readSettings(&error);
    if (!settings) {
        setErrorUnlessVanished(error);
        return;
    }
    const bool own = HookMap::settingsHaveOwnEntry(*settings, kEvents, &isOwnHookEntry);
    // An own entry whose script was deleted counts as not installed.
    setStatus(own && QFileInfo::exists(m_scriptPath) ? InstallStatus::installed() : InstallStatus::notInstalled());
}

Json GeminiHookInstaller::ownEntry() const
{
    Json hook = Json::object();
    hook["name"] = kHookName;
    hook["type"] = "command";
    hook["command"] = m_scriptPath.toStdString();
    hook["timeout"] = 5000;
    Json entry = Json::object();
    entry["hooks"] = Json::array({ hook });
    return entry;
}

// Matches a nested entry whose "hooks" array holds a hook named exactly kHookName or whose command
// contains it, which the script path does, at any folder.
bool GeminiHookInstaller::isOwnHookEntry(const Json &entry)
{
    const auto hooksIt = entry.find("hooks");
    if (hooksIt != entry.end() && HookMap::isArrayOfObjects(*hooksIt)) {
        return std::any_of(hooksIt->begin(), hooksIt->end(), [](const Json &hook) {
            return HookMap::textMemberHas(hook, "name", kHookName, true)
                || HookMap::textMemberHas(hook, "command", kHookName);
        });
    }
    // An entry without a "hooks" array of objects is checked as a flat hook itself.
    return HookMap::textMemberHas(entry, "name", kHookName, true) || HookMap::textMemberHas(entry, "command", kHookName);
}

void GeminiHookInstaller::ensureSessionCard()
{
    AgentSessionCard::ensure(m_services.cards, "gemini-cli", "Gemini CLI");
}

} // namespace quillpane
