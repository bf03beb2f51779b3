#pragma once

#include "engine/CardManager.h"
#include "engine/CardPullEngine.h"
#include "engine/CardStateCache.h"
#include "engine/DefaultCards.h"
#include "engine/FileBookmarkManager.h"
#include "engine/WidgetSnapshotWriter.h"
#include "support/EventLoop.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeFilePicker.h"
#include "fakes/FakeScheduler.h"
#include "fakes/FakeScriptTokenSource.h"
#include "fakes/FakeSecretStore.h"
#include "fakes/FakeUserDefaults.h"
#include "fakes/FixtureHTTPServer.h"
#include "fakes/TempHome.h"
#include "model/records/CardConfig.h"
#include "platform/WidgetReloader.h"
#include "sources/OAuth2TokenManager.h"
#include "sources/ScriptExecutor.h"
#include "sources/SecureURLSession.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quillpane {

// A card store on the real pull engine: fetches go to a local fixture server, scripts run as
// child processes, timers and the undo window run on a fake scheduler.
class PullEngineFixture : public ::testing::Test
{
protected:
    PullEngineFixture()
    {
        // Most tests want no default cards; the default-card tests clear this.
        defaults.setBool(DefaultCards::kInstalledKey, true);
        server.start();
    }

    // With `turn`, the event-loop turn after start-up (file watches, first script runs)
    // has run.
    void makeManager(bool turn = true)
    {
        manager.reset();
        CardPullEngine::Services services { .scheduler = scheduler,
                                            .clock = clock,
                                            .defaults = defaults,
                                            .session = session,
                                            .oauth2 = oauth2,
                                            .bookmarks = bookmarks,
                                            .scriptTokens = *scriptTokenSource,
                                            .scripts = scripts };
        services.scriptsFolder = home.path() + "/scripts";
        services.samplesBaseURL = std::string();
        services.watchNetwork = false;
        if (adjustServices)
            adjustServices(services);
        engine = std::make_unique<CardPullEngine>(services);
        manager = std::make_unique<CardManager>(
            CardManager::Services { defaults, secrets, cache, snapshot, *engine, scheduler, clock,
                                    [] { return false; }, home.path() + "/config" });
        if (turn)
            scheduler.advance(std::chrono::milliseconds(0));
    }

    CardConfig httpCard(const std::string &name, const QString &path = "/data")
    {
        CardConfig c;
        c.id = Uuid::random();
        c.name = name;
        c.url = server.url(path).toStdString();
        c.source = CardSource::pull(PullMode::http);
        return c;
    }

    CardConfig scriptCard(const std::string &name, const std::string &body,
                          std::optional<double> interval = {})
    {
        const QString path = QDir(home.path()).filePath(QString::fromStdString(name) + ".sh");
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray::fromStdString("#!/bin/sh\n" + body + "\n"));
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        CardConfig c;
        c.id = Uuid::random();
        c.name = name;
        c.source = CardSource::pull(PullMode::script);
        c.scriptPath = path.toStdString();
        c.scriptRefreshInterval = interval;
        return c;
    }

    const CardState &state(const Uuid &id) const { return *manager->state(id); }

    // Serves the event loop until the card's fetch or script run has recorded its result.
    bool settled(const Uuid &id)
    {
        return test::waitUntil([&] {
            const CardState *s = manager->state(id);
            return s && !s->isLoading && s->lastUpdated.has_value();
        });
    }

    // Runs `start`, then waits until the card records a result again.
    template<typename Start> bool refreshed(const Uuid &id, Start start)
    {
        const auto before = manager->state(id)->lastUpdated;
        clock.advance(std::chrono::seconds(1));
        start();
        return test::waitUntil([&] {
            const CardState *s = manager->state(id);
            return s && !s->isLoading && s->lastUpdated != before;
        });
    }

    TempHome home;
    FakeUserDefaults defaults;
    FakeSecretStore secrets;
    FakeScheduler scheduler;
    FakeClock clock;
    CardStateCache cache { scheduler, home.path() + "/data/state_cache.json" };
    FakeUserDefaults appGroup;
    WidgetReloader reloader;
    WidgetSnapshotWriter snapshot { &appGroup, reloader, scheduler };
    FixtureHTTPServer server { [this](const FixtureRequest &r) {
        return reply ? reply(r) : FixtureResponse::text(200, "ok");
    } };
    std::function<FixtureResponse(const FixtureRequest &)> reply;
    std::function<void(CardPullEngine::Services &)> adjustServices;
    SecureURLSession session;
    OAuth2TokenManager oauth2 { session, secrets, clock };
    FakeFilePicker filePicker;
    FileBookmarkManager bookmarks { &filePicker };
    FakeScriptTokenSource scriptTokens;
    // What the engine asks for script tokens; a test may put a real source in its place.
    ScriptTokenSource *scriptTokenSource = &scriptTokens;
    ScriptExecutor scripts;
    std::unique_ptr<CardPullEngine> engine;
    std::unique_ptr<CardManager> manager;
};

} // namespace quillpane
