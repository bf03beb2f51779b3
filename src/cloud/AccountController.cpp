/*
 * Runs the Account tab's sequences on top of APIClient and writes what they produce into
 * SettingsManager. Each asynchronous completion checks a QPointer to the controller first; if the
 * controller is gone, it returns without calling `done`. Sign-in stores the account, then fetches
 * the workspaces (which may choose one) before it reports. Uploading turns each card config into a
 * payload and sums up the per-card results. Sign-out clears the local session whatever the server
 * answered.
 */
#include "cloud/AccountController.h"

#include "cloud/APIClient.h"
#include "engine/CardManager.h"
#include "engine/SettingsManager.h"
#include "model/ConsoleLog.h"
#include "model/cloud/CardSyncConversion.h"
#include "model/cloud/CardSyncPayload.h"
#include "model/cloud/LoginResponse.h"
#include "model/cloud/WorkspacesResponse.h"

#include <QPointer>

namespace quillpane {

// For example, with no current id, [A, B (default)] gives B, and [A, B] with no default gives A.
std::optional<Workspace> chooseWorkspace(const std::vector<Workspace> &workspaces,
                                         const std::optional<std::string> &currentWorkspaceId)
{
    if (currentWorkspaceId || workspaces.empty())
        return std::nullopt;
    for (const Workspace &workspace : workspaces)
        if (workspace.isDefault)
            return workspace;
    return workspaces.front();
}

UploadOutcome uploadOutcome(const std::vector<SyncResult> &results)
{
    // Each success flag counts as 0 or 1. For example, four results with three successes give
    // "Synced 3, failed 1" and false. An empty list gives "Synced 0 cards successfully" and true.
    const std::size_t total = results.size();
    std::size_t succeeded = 0;
    for (const SyncResult &result : results)
        succeeded += result.success;
    const std::size_t failed = total - succeeded;
    if (failed == 0)
        return { "Synced " + std::to_string(total) + " card" + (total == 1 ? "" : "s") + " successfully", true };
    return { "Synced " + std::to_string(succeeded) + ", failed " + std::to_string(failed), false };
}

AccountController::AccountController(const Services &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
{
}

void AccountController::signIn(const std::string &email, const std::string &password,
                               const std::optional<std::string> &code, std::function<void(SignIn)> done)
{
    // If the controller is destroyed before the reply arrives, `done` is never called.
    QPointer<AccountController> self(this);
    m_services.api.login(email, password, code, kDeviceName, [self, done](APIResult<LoginResponse> result) {
        if (!self)
            return;
        if (!result.ok()) {
            const APIFailure &failure = *result.failure;
            SignIn outcome;
            // This outcome carries no message; the view asks for a code instead. A wrongly entered
            // code is an APIError and falls to the branch below.
            if (failure.isAPIError(APIError::Case::twoFactorRequired)) {
                outcome.result = SignInResult::twoFactorRequired;
            } else {
                // Without a cloud address nothing was sent: "try again" would never help.
                outcome.message = failure.apiError() || failure.isNotConfigured()
                    ? failure.description()
                    : std::string("Connection error. Please try again.");
            }
            done(outcome);
            return;
        }
        SettingsManager &settings = self->m_services.settings;
        const LoginResponse &login = *result.value;
        // The account and its token are stored before the workspace fetch, since that fetch's
        // authorised request reads the stored token.
        settings.setUserId(login.user.id);
        settings.setUserName(login.user.name);
        settings.setEmail(login.user.email);
        settings.saveAPIToken(login.token);
        settings.setIsSessionValid(true);
        // The fetch result is ignored, so sign-in reports success even when the workspace fetch
        // failed.
        self->fetchWorkspaces([self, done](const std::optional<std::vector<Workspace>> &) {
            if (!self)
                return;
            SignIn outcome;
            outcome.result = SignInResult::signedIn;
            // The upload is offered only when the user was never asked before and there is at
            // least one local card.
            outcome.offerUpload = !self->m_services.settings.hasPromptedForSync()
                && !self->m_services.cards.cardConfigs().empty();
            done(outcome);
        });
    });
}

void AccountController::fetchWorkspaces(std::function<void(std::optional<std::vector<Workspace>>)> done)
{
    QPointer<AccountController> self(this);
    m_services.api.fetchWorkspaces([self, done](APIResult<WorkspacesResponse> result) {
        if (!self)
            return;
        if (!result.ok()) {
            printLine("Failed to fetch workspaces: " + result.failure->description());
            done(std::nullopt);
            return;
        }
        SettingsManager &settings = self->m_services.settings;
        // A workspace is chosen only when none is current; the whole list reaches `done` either
        // way.
        if (const std::optional<Workspace> chosen = chooseWorkspace(result.value->data, settings.currentWorkspaceId()))
            self->selectWorkspace(*chosen);
        done(result.value->data);
    });
}

void AccountController::selectWorkspace(const Workspace &workspace)
{
    m_services.settings.setCurrentWorkspaceId(workspace.id);
    m_services.settings.setCurrentWorkspaceName(workspace.name);
}

void AccountController::keepLocalOnly()
{
    m_services.settings.setHasPromptedForSync(true);
}

void AccountController::uploadAllCards(std::function<void(UploadOutcome)> done)
{
    const std::optional<std::string> workspace = m_services.settings.currentWorkspaceId();
    // These refusals call `done` at once, from inside the call, unlike the API client's deferred
    // completions.
    if (!workspace) {
        done({ "No workspace selected", false });
        return;
    }
    const std::vector<CardConfig> &cards = m_services.cards.cardConfigs();
    if (cards.empty()) {
        done({ "No cards to sync", false });
        return;
    }
    std::vector<CardSyncPayload> payloads;
    payloads.reserve(cards.size());
    // One payload per card, in the same order, so the results line up with the cards.
    for (const CardConfig &card : cards)
        payloads.push_back(makeCardSyncPayload(card));
    QPointer<AccountController> self(this);
    m_services.api.syncCards(*workspace, std::move(payloads), [self, done](std::vector<SyncResult> results) {
        if (!self)
            return;
        const UploadOutcome outcome = uploadOutcome(results);
        // Set after every finished upload, even a partly failed one, so the offer is not made
        // again.
        self->m_services.settings.setHasPromptedForSync(true);
        done(outcome);
    });
}

void AccountController::signOut(std::function<void()> done)
{
    QPointer<AccountController> self(this);
    // On 200 or 401, logout has already emptied the token caches; emptying them again here covers
    // the transport errors and the other statuses.
    m_services.api.logout([self, done](APIResult<APINothing> result) {
        if (!self)
            return;
        if (!result.ok())
            printLine("Logout API error: " + result.failure->description());
        // Whatever the server answered, or none did: the session and the tokens issued to it
        // go, so nothing signed out keeps acting for the account and no next account inherits them.
        self->m_services.settings.clearSession();
        self->m_services.api.clearTokenCaches();
        done();
    });
}

} // namespace quillpane
