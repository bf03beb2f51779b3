/*
 * Gives executor tests one setup and a few builders. SetUp builds the token manager first and then
 * the executor, whose refresh, notification and worker-URL hooks are lambdas that record their
 * calls into the fields below. `run` executes one action and blocks until its outcome arrives. It
 * also captures whether the delayed refresh had finished by the time the outcome came.
 */
#pragma once

// An executor wired to a fixture server: the server answers action requests with `reply` and
// the token endpoint below /api/v1 with a fresh action token; refreshes and notifications are
// recorded.

#include "actions/ActionExecutor.h"
#include "actions/ActionTokenManager.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeSecretStore.h"
#include "fakes/FixtureHTTPServer.h"
#include "sources/OAuth2TokenManager.h"
#include "sources/SecureURLSession.h"
#include "support/EventLoop.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillpane::test {

class ExecutorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        // The executor holds *tokens by reference. `tokens` is declared before `executor`, so it
        // is destroyed after the executor.
        tokens = std::make_unique<ActionTokenManager>(CloudTokenManager::Services {
            session, clock, [this] { return accountToken; }, QUrl(server.url("/api/v1")) });
        ActionExecutor::Services services { session, oauth2, *tokens };
        services.refreshCard = [this](const Uuid &id, std::function<void()> done) {
            refreshed.push_back(id);
            // A refresh takes a while: the outcome must wait for it.
            QTimer::singleShot(refreshDelayMs, [this, done] {
                refreshFinished = true;
                done();
            });
        };
        services.sendNotification = [this](const PushNotification &n, std::function<void()> done) {
            notified.push_back(n.title);
            done();
        };
        // QUrl::port() is -1 when a URL has no port, so the default of -2 matches no URL.
        services.isCloudWorkerURL = [this](const QUrl &url) { return url.port() == workerPort; };
        executor = std::make_unique<ActionExecutor>(std::move(services));
    }

    ActionOutcome run(const CardAction &action, const ActionContext &context)
    {
        std::optional<ActionOutcome> out;
        executor->execute(action, context, nullptr, [&](ActionOutcome o) {
            out = std::move(o);
            // Captured inside the callback, at the moment the outcome is delivered, not after the
            // wait ends.
            refreshFinishedAtOutcome = refreshFinished;
        });
        // The wait allows 20 seconds. On timeout the test fails and a failure outcome "no outcome"
        // is returned instead.
        EXPECT_TRUE(waitUntil([&] { return out.has_value(); }, std::chrono::seconds(20)));
        return out.value_or(ActionOutcome::failure("no outcome"));
    }

    QString url(const QString &path, const QString &host = "127.0.0.1") const { return server.url(path, host); }

    // Leaving `method` empty lets the executor pick its default method.
    static CardAction httpAction(const QString &url, std::optional<std::string> method = std::nullopt)
    {
        CardAction action;
        action.id = "a";
        action.label = "Go";
        action.exec.type = "http";
        action.exec.url = url.toStdString();
        action.exec.method = std::move(method);
        return action;
    }

    static CardConfig pullCard(const QString &url)
    {
        CardConfig config;
        config.id = *Uuid::parse("6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b");
        config.name = "Build";
        config.url = url.toStdString();
        return config;
    }

    static CardConfig pushCard()
    {
        // Same id and name as the pull card but with an empty URL and a push source named "build".
        CardConfig config = pullCard("");
        config.source = CardSource::push("build");
        return config;
    }

    // Requests that reached the action side (the token endpoint left out).
    QList<FixtureRequest> actionRequests() const
    {
        QList<FixtureRequest> out;
        for (const FixtureRequest &r : server.requests) {
            // Every token-endpoint path starts with /api/v1/, so any other path counts as an
            // action request.
            if (!r.path().startsWith("/api/v1/"))
                out.push_back(r);
        }
        return out;
    }
    // All recorded requests minus the action requests, which leaves the token fetches.
    int tokenRequests() const { return int(server.requests.size() - actionRequests().size()); }

    FixtureHTTPServer server { [this](const FixtureRequest &request) {
        // The fixed reply has a fractional expiry, so the manager can cache it and later actions
        // may skip this endpoint.
        if (request.path() == "/api/v1/action-tokens")
            return FixtureResponse::json(
                200, R"({"token":"act-tok","expires_at":"2030-01-01T00:00:00.000Z"})");
        return reply;
    } };
    FixtureResponse reply = FixtureResponse::text(200, "ok");
    SecureURLSession session;
    FakeClock clock;
    FakeSecretStore secrets;
    OAuth2TokenManager oauth2 { session, secrets, clock };
    std::optional<std::string> accountToken = "acct";
    std::unique_ptr<ActionTokenManager> tokens;
    std::unique_ptr<ActionExecutor> executor;
    int workerPort = -2; // no worker host unless a test names one
    int refreshDelayMs = 20;
    bool refreshFinished = false;
    bool refreshFinishedAtOutcome = false;
    std::vector<Uuid> refreshed;
    std::vector<std::string> notified;
};

} // namespace quillpane::test
