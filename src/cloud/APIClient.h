#pragma once

// The one client of the cloud account's REST API: sign-in and sign-out, the session check,
// workspaces and their cards, card uploads, the forward of pushed card data and the realtime
// token. It keeps no sign-in state: the account token is read afresh for every authorised
// request, and every call sends a fresh request (nothing is cached, nothing retried).
//
// Everything runs on the main thread; each completion is called exactly once, on a later turn
// of the event loop, never from inside the call.

#include "cloud/APIResult.h"
#include "engine/CloudCardPusher.h"
#include "engine/SessionValidator.h"
#include "sources/SecureURLSession.h"

#include <QByteArray>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

struct APICardResponse;
struct APICardsResponse;
struct CardData;
struct CardSyncPayload;
struct LoginResponse;
struct RealtimeToken;
struct SyncResult;
struct URLRequest;
struct WorkspacesResponse;

class APIClient : public QObject, public SessionValidator, public CloudCardPusher
{
    Q_OBJECT

public:
    struct Services
    {
        // The client's own session (sessionOptions()): not the shared one, which pins keys.
        SecureURLSession &session;
        // The API's base, whose path is "/api/v1"; empty when the build names no cloud service,
        // and then every call fails with "Cloud service not configured" before sending.
        QUrl baseURL;
        // The stored account token, read at every authorised request; nullopt when signed out.
        std::function<std::optional<std::string>()> accountToken;
        // Resets the account on this machine, as a sign-out does.
        std::function<void()> clearAccount;
        // Empties the action token cache, then the script token cache.
        std::function<void()> clearTokenCaches;
    };

    template<typename T> using Done = std::function<void(APIResult<T>)>;

    static constexpr std::chrono::seconds kTimeout { 60 };
    // What the client's session is built with: 60-second time-outs and no key pins.
    static SecureURLSession::Options sessionOptions();

    explicit APIClient(Services services, QObject *parent = nullptr);
    ~APIClient() override;

    // Signs in; stores nothing (the caller keeps the token). A code, even an empty one, is sent
    // as "two_factor_code".
    void login(const std::string &email, const std::string &password, const std::optional<std::string> &twoFactorCode,
               const std::string &deviceName, Done<LoginResponse> done);
    // Ends the session on the server; on 200 or 401 clears the account and both token caches.
    void logout(Done<APINothing> done);
    // Forgets the account's cached action and script tokens, as every sign-out must.
    void clearTokenCaches();
    // True only when the server answers the stored token's check with 200; never fails.
    void validateSession(std::function<void(bool valid)> done) override;
    void fetchWorkspaces(Done<WorkspacesResponse> done);
    void fetchWorkspaceCards(const std::string &workspaceId, Done<APICardsResponse> done);
    // Uploads one card under `cardId` (not the payload's identifier).
    void updateCard(const std::string &workspaceId, const std::string &cardId, const CardSyncPayload &payload,
                    Done<APICardResponse> done);
    // Uploads the payloads one after another; one result per payload, in order; never fails.
    void syncCards(const std::string &workspaceId, std::vector<CardSyncPayload> payloads,
                   std::function<void(std::vector<SyncResult>)> done);
    // Sends a card's items to its cloud card; `done` gets false and the failure's description
    // when it did not arrive.
    void pushCardData(const std::string &cardId, const std::vector<CardData> &items, std::int64_t columns,
                      CloudCardPusher::Done done) override;
    void fetchRealtimeToken(Done<RealtimeToken> done);

    // An identifier as one path segment: percent-encoded ("/", "?", "#" and "%" included);
    // nullopt for "", "." and "..", which no request may carry.
    static std::optional<QByteArray> pathSegment(const std::string &identifier);

private:
    std::optional<URLRequest> buildRequest(const QByteArray &method, const QByteArray &relativePath,
                                           std::optional<APIFailure> *refusal) const;
    // Adds the bearer header; false when no account token is stored.
    bool authorise(URLRequest &request) const;
    void send(const URLRequest &request, std::function<void(SecureURLResult)> done);
    template<typename T> void getJSON(const QByteArray &relativePath, Done<T> done);
    template<typename T> void perform(const URLRequest &request, Done<T> done);
    void putJSON(const QByteArray &relativePath, const CardSyncPayload &payload, Done<APICardResponse> done);
    struct SyncBatch;
    void syncNext(std::shared_ptr<SyncBatch> batch);
    template<typename T> void failLater(const Done<T> &done, APIFailure failure);

    Services m_services;
};

} // namespace quillpane
