#pragma once

// A short-lived token that the signed-in cloud account issues on request, cached until shortly
// before it expires. One class serves every kind of token: what differs between them (the
// endpoint, the error texts, whether an empty account token is sent) is an Endpoint.
//
// Lives on the main thread; results arrive through callbacks on a later turn of the event
// loop. Concurrent callers with an empty or stale cache each fetch; the reply that arrives
// last is the one left in the cache, unless the cache was cleared after it was asked for.

#include "cloud/CloudTokenError.h"

#include <QObject>
#include <QUrl>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace quillpane {

class Clock;
class SecureURLSession;
struct SecureURLResult;

class CloudTokenManager : public QObject
{
    Q_OBJECT

public:
    static constexpr std::string_view notAuthenticatedMessage = "Not authenticated with Quillpane";
    // A cached token is served only while its expiry lies more than this ahead.
    static constexpr std::chrono::seconds renewalMargin { 60 };
    static constexpr std::chrono::seconds requestTimeout { 60 };

    struct Endpoint
    {
        std::string path; // below the API base URL, such as "action-tokens"
        std::string serverErrorPrefix; // followed by the HTTP status in decimal
        std::string invalidResponseMessage;
        // true: an empty account token still goes out ("Bearer "); false: it counts as signed out.
        bool sendsEmptyAccountToken = true;
    };

    struct Services
    {
        SecureURLSession &session;
        const Clock &clock;
        // The signed-in account's token, read at every fetch; absent when signed out.
        std::function<std::optional<std::string>()> accountToken;
        // The cloud API base URL; absent: every fetch fails with "Cloud service not configured".
        std::optional<QUrl> baseURL;
    };

    struct Result
    {
        std::optional<std::string> token;
        std::optional<CloudTokenError> error; // set exactly when token is not

        bool ok() const { return token.has_value(); }
    };
    using Completion = std::function<void(Result)>;

    // The session and clock are borrowed and must outlive the manager.
    CloudTokenManager(Endpoint endpoint, Services services, QObject *parent = nullptr);
    ~CloudTokenManager() override;

    const Endpoint &endpoint() const { return m_endpoint; }

    // The cached token while fresh, else fetchToken(). `done` is called once, on a later turn
    // of the event loop; it is dropped when `context` was given and is gone by then.
    void token(QObject *context, Completion done);
    // Asks the server for a new token, caches it and hands it on.
    void fetchToken(QObject *context, Completion done);
    // Forgets the token (at sign-out). A fetch still under way then neither fills the cache nor
    // hands its token on: its caller gets notAuthenticated.
    void clearCache();

    const std::optional<std::string> &cachedToken() const { return m_cachedToken; }
    const std::optional<std::chrono::system_clock::time_point> &expiresAt() const { return m_expiresAt; }

private:
    // The reply's token, with its expiry (absent when unreadable) in `expiry`.
    Result readReply(const SecureURLResult &reply,
                     std::optional<std::chrono::system_clock::time_point> &expiry) const;
    CloudTokenError ownError(CloudTokenError::Kind kind, int status = 0) const;

    Endpoint m_endpoint;
    Services m_services;
    std::optional<std::string> m_cachedToken;
    std::optional<std::chrono::system_clock::time_point> m_expiresAt;
    // Counts the sign-outs, so that a reply can tell whether one came after its request.
    std::uint64_t m_epoch = 0;
};

} // namespace quillpane
