#pragma once

// Runs one card action: an HTTP request through the secure session or a local script, with
// its templates filled from an ActionContext, then the card's refresh and the action's
// notification, and hands back an ActionOutcome. Nothing throws and nothing is logged: every
// failure is the outcome's message. Lives on the main thread and never blocks it; keeps no
// state between runs, so runs may overlap.

// moc cannot parse the C++20 library headers these pull in; it needs none of them.
#ifndef Q_MOC_RUN
#include "actions/ActionContext.h"
#include "actions/ActionCredentialGrants.h"
#include "actions/ActionRequestTarget.h"
#include "actions/ActionOutcome.h"
#include "actions/ScriptCommand.h"
#include "model/Uuid.h"
#include "model/records/AnyCodable.h"
#include "model/records/CardAction.h"
#include "model/records/PushNotification.h"
#include "sources/URLOrigin.h"
#include "sources/URLRequest.h"
#endif

#include <QObject>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quillpane {

class ActionTokenManager;
class OAuth2TokenManager;
class SecureURLSession;

class ActionExecutor : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds requestTimeout { 30 };

    struct Services
    {
        SecureURLSession &session;
        OAuth2TokenManager &oauth2;
        ActionTokenManager &actionTokens;
        // Refreshes the card by its source; `done` follows once the refresh has finished.
        // Empty: nothing is refreshed.
        std::function<void(const Uuid &cardId, std::function<void()> done)> refreshCard {};
        // Posts a user notification; `done` follows. Empty: none is posted.
        std::function<void(const PushNotification &, std::function<void()> done)> sendNotification {};
        // Whether a URL is a cloud card worker's; empty: isCloudWorkerURL.
        std::function<bool(const QUrl &)> isCloudWorkerURL {};
    };

    using Completion = std::function<void(ActionOutcome)>;

    // The services are borrowed and must outlive the executor.
    explicit ActionExecutor(Services services, QObject *parent = nullptr);
    ~ActionExecutor() override;

    // The one entry point: runs the action, then refreshes the card (unless the action's
    // result says refresh false) and posts its notification, after failures too, and then
    // calls `done` with the outcome, on the main thread, on a later turn of the event loop.
    // `done` is dropped when `receiver` was given and is gone by then.
    void execute(const CardAction &action, const ActionContext &context, QObject *receiver,
                 Completion done);

    // The request alone, or the script alone; no refresh, no notification.
    void executeHTTP(const ActionExec &exec, const ActionContext &context, QObject *receiver,
                     Completion done);
    void executeScript(const ActionExec &exec, const ActionContext &context, QObject *receiver,
                       Completion done);

    // Every text inside the value substituted; object keys, numbers, Booleans and null as
    // they are.
    static AnyCodable substituteBody(const AnyCodable &body, const ActionContext &context);

    // The action's URL text with its variables filled in. Each value is percent-encoded as a
    // URI component (only unreserved characters stay), so no value can change the host, path,
    // query or fragment; a template that is exactly one variable is the whole URL and stays
    // as it is.
    static std::string substituteURL(std::string_view text, const ActionContext &context);

    // "Terminated by signal N: " + standard error for a script killed by a signal.
    static std::string signalMessage(int signal, std::string_view standardError);

    // Where an HTTP action goes: its method and the origin of its URL.
    static ActionRequestTarget requestTarget(const ActionExec &exec, const ActionContext &context);

    // The card's credentials (its action credentials, its own, the cloud action token) go
    // only to the card's own origin, the cloud's worker host, and origins the user allowed
    // for that card. The origin this run would send them to without that leave, or nothing
    // when it needs none. Without the leave, the run sends nothing.
    std::optional<URLOrigin> credentialsNeedingLeave(const CardAction &action, const ActionContext &context) const;
    // The user's yes to that question: lasts until the program quits.
    void allowCredentials(const Uuid &cardId, const URLOrigin &origin) { m_grants.allow(cardId, origin); }

private:
    struct HTTPRun;

    void authorize(const std::shared_ptr<HTTPRun> &run);
    void finishRequest(const std::shared_ptr<HTTPRun> &run);
    bool isWorkerURL(const QUrl &url) const;
    // Whether the card's action credentials may go to `url` without asking.
    bool mayCarryActionAuth(const ActionContext &context, const QUrl &url) const;

    Services m_services;
    ActionCredentialGrants m_grants;
};

} // namespace quillpane
