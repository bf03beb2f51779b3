/*
 * Shared fixture for the hook installer tests. It extends CardManagerFixture with a card manager,
 * a push target over that manager, and a LocalPushServer that is built but not started. SetUp
 * wires these together in that order. The static helpers read, write, chmod and stat files under
 * the temporary home, and pushCards and pushCardState find cards by their push identifier.
 */
#pragma once

#include "engine/CardManagerFixture.h"
#include "model/Json.h"
#include "push/CardManagerPushTarget.h"
#include "push/ClaudeCodeSessionStore.h"
#include "push/GeminiSessionStore.h"
#include "push/LocalPushServer.h"
#include "support/EventLoop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <memory>
#include <string>

namespace quillpane {

// A real card store and a real local push server (not started) in a temporary home, for
// the agents' hook installers.
class HookInstallerFixture : public CardManagerFixture
{
protected:
    void SetUp() override
    {
        // manager is made first, since target is built over it and the server over target.
        manager = makeManager();
        target = std::make_unique<CardManagerPushTarget>(*manager);
        // The defaults are set before the server is constructed, so it is built with only its HTTP
        // listener enabled, on port.
        defaults.setBool("localPushServerEnabled", true);
        defaults.setInteger("localPushHttpPort", port);
        defaults.setBool("localPushFileWatcherEnabled", false);
        defaults.setBool("localPushUnixSocketEnabled", false);
        pushServer = std::make_unique<LocalPushServer>(
            LocalPushServer::Services { defaults, *target, nullptr, claudeStore, geminiStore, clock });
    }

    QString homePath(const QString &relative) const { return QDir(home.path()).filePath(relative); }

    static std::string readText(const QString &path)
    {
        QFile file(path);
        // A missing or unreadable file reads as "<missing>", which compares unequal to any
        // expected text.
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<missing>");
    }
    static void writeText(const QString &path, const std::string &text, mode_t mode = 0600)
    {
        // Creates the parent folders, then sets the exact mode with chmod, so the result does not
        // depend on umask.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(text.data(), static_cast<qint64>(text.size()));
        file.close();
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    }
    static Json readJson(const QString &path) { return json::parse(readText(path)); }
    // The exact text of a value, keys sorted: equal only for the same JSON value, number
    // kinds included.
    static std::string canonical(const Json &value) { return json::dump(json::sortedKeys(value)); }
    static mode_t modeOf(const QString &path)
    {
        struct stat st {};
        // Keeps the permission and special bits only; returns 0 if stat fails, for example when
        // the file is absent.
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
    }

    int pushCards(const std::string &identifier) const
    {
        int count = 0;
        for (const CardConfig &c : manager->cardConfigs()) {
            const std::string *id = c.source.pushIdentifier();
            // The bool adds as 0 or 1.
            count += id && *id == identifier;
        }
        return count;
    }
    const CardState *pushCardState(const std::string &identifier) const
    {
        for (const CardConfig &c : manager->cardConfigs()) {
            const std::string *id = c.source.pushIdentifier();
            // Returns the first card with that identifier, or nullptr when there is none.
            if (id && *id == identifier)
                return manager->state(c.id);
        }
        return nullptr;
    }

    // Moves the server to a new free port the way the settings do: set, then restart.
    void changePort()
    {
        pushServer->setHttpPort(port = test::freePort());
        pushServer->restart();
    }

    // Picked when the fixture object is built, before SetUp writes it into the defaults.
    std::uint16_t port = test::freePort();
    std::unique_ptr<CardManager> manager;
    std::unique_ptr<CardManagerPushTarget> target;
    ClaudeCodeSessionStore claudeStore;
    GeminiSessionStore geminiStore;
    // Declared last, so it is destroyed first, before the stores, target and manager it was given.
    std::unique_ptr<LocalPushServer> pushServer;
};

} // namespace quillpane
