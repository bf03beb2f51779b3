/*
 * Obtains short-lived cloud tokens by POSTing the account token to the endpoint and caches the
 * answer. token() serves the cache while the expiry lies more than renewalMargin ahead, still
 * answering through runLater; otherwise fetchToken sends a request and readReply turns the reply
 * into a token or a CloudTokenError. clearCache drops the token and raises an epoch, so replies to
 * earlier requests are reported as not authenticated and never cached. A caller's context object
 * that has gone suppresses the completion.
 */
#include "cloud/CloudTokenManager.h"

#include "cloud/CloudEndpoints.h"
#include "model/Clock.h"
#include "model/Iso8601.h"
#include "model/Json.h"
#include "platform/RunLater.h"
#include "sources/SecureURLSession.h"

#include <QPointer>

namespace quillpane {

namespace {

// Calls `done` unless the caller's context was given and has gone.
CloudTokenManager::Completion guarded(QObject *context, CloudTokenManager::Completion done)
{
    // Without a context, the completion is always called.
    if (!context)
        return done;
    // QPointer turns null when the context is destroyed, and the completion is then skipped.
    return [guard = QPointer<QObject>(context), done = std::move(done)](CloudTokenManager::Result result) {
        if (guard)
            done(std::move(result));
    };
}

} // namespace

CloudTokenManager::CloudTokenManager(Endpoint endpoint, Services services, QObject *parent)
    : QObject(parent)
    , m_endpoint(std::move(endpoint))
    , m_services(std::move(services))
{
}

CloudTokenManager::~CloudTokenManager() = default;

CloudTokenError CloudTokenManager::ownError(CloudTokenError::Kind kind, int status) const
{
    switch (kind) {
    case CloudTokenError::Kind::serverError:
        // The text is the endpoint's prefix followed by the status, for example the prefix then
        // "503".
        return { kind, status, m_endpoint.serverErrorPrefix + std::to_string(status) };
    case CloudTokenError::Kind::notAuthenticated:
        return { kind, 0, std::string(notAuthenticatedMessage) };
    case CloudTokenError::Kind::invalidResponse:
    // Every other kind falls to the invalid-response text.
    default:
        return { kind, 0, m_endpoint.invalidResponseMessage };
    }
}

void CloudTokenManager::token(QObject *context, Completion done)
{
    // Compared before subtracting: a long-past expiry minus now could overflow the clock's range.
    const auto now = m_services.clock.now();
    // Both a token and a readable expiry are required; a token whose expiry could not be parsed is
    // never served.
    if (m_cachedToken && m_expiresAt && *m_expiresAt > now && *m_expiresAt - now > renewalMargin) {
        // Deferred so the caller always gets the answer after token() has returned.
        runLater(this, [token = *m_cachedToken, done = guarded(context, std::move(done))] {
            done(Result { token, std::nullopt });
        });
        return;
    }
    fetchToken(context, std::move(done));
}

void CloudTokenManager::fetchToken(QObject *context, Completion done)
{
    done = guarded(context, std::move(done));
    // Captures `done` by reference and moves it away, so it may run once, just before returning.
    auto failLater = [this, &done](CloudTokenError error) {
        runLater(this, [error = std::move(error), done = std::move(done)] {
            done(Result { std::nullopt, error });
        });
    };

    // A missing accountToken function counts as signed out.
    const std::optional<std::string> account =
        m_services.accountToken ? m_services.accountToken() : std::nullopt;
    // An empty account token is sent only when the endpoint allows it.
    if (!account || (account->empty() && !m_endpoint.sendsEmptyAccountToken)) {
        failLater(ownError(CloudTokenError::Kind::notAuthenticated));
        return;
    }
    if (!m_services.baseURL) {
        failLater({ CloudTokenError::Kind::transport, 0, std::string(CloudEndpoints::notConfiguredMessage) });
        return;
    }

    URLRequest request(CloudEndpoints::endpointURL(*m_services.baseURL, m_endpoint.path));
    request.method = "POST";
    request.timeout = requestTimeout;
    request.setValue(QByteArray("Bearer ") + QByteArray::fromStdString(*account), "Authorization");
    request.setValue("application/json", "Accept");
    // The epoch is captured as it stands when the request is sent.
    m_services.session.data(
        request, this, [this, epoch = m_epoch, done = std::move(done)](SecureURLResult reply) {
            // Asked for an account that has signed out since: its token is
            // neither cached nor handed on.
            if (epoch != m_epoch)
                return done(Result { std::nullopt, ownError(CloudTokenError::Kind::notAuthenticated) });
            std::optional<std::chrono::system_clock::time_point> expiry;
            Result result = readReply(reply, expiry);
            // Only a token updates the cache; a failed reply leaves any earlier cached token and
            // expiry as they were.
            if (result.token) {
                // A null expiry is stored too, which keeps this token from being served from the
                // cache.
                m_expiresAt = expiry;
                m_cachedToken = result.token;
            }
            done(std::move(result));
        });
}

void CloudTokenManager::clearCache()
{
    m_cachedToken.reset();
    m_expiresAt.reset();
    // Raising the epoch invalidates replies to requests already in flight.
    ++m_epoch;
}

CloudTokenManager::Result
CloudTokenManager::readReply(const SecureURLResult &reply,
                             std::optional<std::chrono::system_clock::time_point> &expiry) const
{
    auto failure = [](CloudTokenError error) { return Result { std::nullopt, std::move(error) }; };
    // Checks run in order: transport error, missing response, 401, other non-200/201 status,
    // unparsable body, then body shape.
    if (reply.error)
        return failure({ CloudTokenError::Kind::transport, 0, localizedDescription(*reply.error) });
    if (!reply.response)
        return failure(ownError(CloudTokenError::Kind::invalidResponse));
    const int status = reply.response->statusCode;
    // A 401 is reported as notAuthenticated, not as a server error.
    if (status == 401)
        return failure(ownError(CloudTokenError::Kind::notAuthenticated));
    if (status != 200 && status != 201)
        return failure(ownError(CloudTokenError::Kind::serverError, status));

    std::string parseError;
    // The parser's own message becomes the description of an unreadable body.
    const std::optional<Json> body =
        json::tryParse(std::string_view(reply.data.constData(), static_cast<std::size_t>(reply.data.size())),
                       &parseError);
    if (!body)
        return failure({ CloudTokenError::Kind::unreadableBody, 0, parseError });
    if (!body->is_object())
        return failure(ownError(CloudTokenError::Kind::invalidResponse));
    const auto token = body->find("token");
    const auto expires = body->find("expires_at");
    // Both fields must be present and be strings; anything else is an invalid response.
    if (token == body->end() || !token->is_string() || expires == body->end() || !expires->is_string())
        return failure(ownError(CloudTokenError::Kind::invalidResponse));

    // An expiry this parser cannot read is no error: the token is handed on but never served
    // from the cache.
    expiry = iso8601::parse(expires->get<std::string>(), iso8601::Fraction::Required);
    // The token is returned even when `expiry` was left null.
    return { token->get<std::string>(), std::nullopt };
}

} // namespace quillpane
