/*
 * Obtains and caches OAuth2 bearer tokens per card and keeps each card's client secret. getToken
 * chooses between the cached token, a refresh grant and a new client-credentials grant. Both
 * grants form-encode a body and go through requestToken, which posts it on the secure session and
 * lets tokenFromReply turn the reply into a token or a failure. Completions pass through guarded,
 * so a completion is dropped once the caller's context object is gone. The token cache, per-card
 * epochs and in-memory secrets are shared state: forgetCachedToken bumps the epoch, so replies to
 * requests started earlier are handed back but not cached.
 */
#include "sources/OAuth2TokenManager.h"

#include "model/Clock.h"
#include "model/Json.h"
#include "model/Text.h"
#include "model/records/OAuth2ErrorResponse.h"
#include "model/records/OAuth2TokenResponse.h"
#include "platform/RunLater.h"
#include "platform/SecretStore.h"
#include "sources/SecureURLSession.h"

#include <QPointer>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace quillpane {

namespace {

// Calls `done` unless the caller's context object has gone.
template<typename Result, typename Done> auto guarded(QObject *context, Done done)
{
    // A null context means no guard was asked for, so hasContext keeps those callbacks running.
    // Otherwise the QPointer turns null when the context is destroyed, and the result is
    // discarded. An empty done is skipped.
    return [hasContext = context != nullptr, guard = QPointer<QObject>(context),
            done = std::move(done)](Result result) {
        if (hasContext && !guard)
            return;
        if (done)
            done(std::move(result));
    };
}

std::string_view bodyView(const QByteArray &bytes)
{
    // Views the reply bytes without copying. The view is valid only while the QByteArray lives,
    // which holds for the parse calls below.
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace

OAuth2TokenManager::OAuth2TokenManager(SecureURLSession &session, SecretStore &secrets, const Clock &clock,
                                       QObject *parent)
    : QObject(parent)
    , keychainService(keychain::kOAuth2Service)
    , m_session(session)
    , m_secrets(secrets)
    , m_clock(clock)
{
}

std::string OAuth2TokenManager::clientSecretAccount(const Uuid &cardId)
{
    // One account name per card, so each card's secret is saved, replaced and removed on its own.
    return "clientSecret-" + cardId.toString();
}

std::string OAuth2TokenManager::formEncode(std::string_view value)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(value.data());
    const auto length = static_cast<std::int32_t>(value.size());
    std::int32_t i = 0;
    while (i < length) {
        const std::int32_t start = i;
        UChar32 c = 0;
        // U8_NEXT decodes one code point at i and moves i past it. An ill-formed sequence yields a
        // negative c, which is then escaped byte by byte.
        U8_NEXT(bytes, i, length, c);
        // Example: "a b+é" becomes "a%20b%2Bé". The letter é stays as its two UTF-8 bytes, while
        // the space and the math symbol + are escaped.
        const bool keep = c == '-' || c == '.' || c == '_' || c == '~' ||
            (c >= 0 && (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0);
        if (keep) {
            out.append(value.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
            continue;
        }
        for (std::int32_t k = start; k < i; ++k) {
            out.push_back('%');
            out.push_back(hex[bytes[k] >> 4]);
            out.push_back(hex[bytes[k] & 0x0f]);
        }
    }
    return out;
}

bool OAuth2TokenManager::isFresh(const OAuth2Token &token) const
{
    if (!token.expiresIn)
        return true;
    // issuedAt + expiresIn, saturated at the ends of the clock's range: a lifetime too long
    // to represent never ends, and one too negative has always ended.
    using Duration = std::chrono::system_clock::duration;
    constexpr Duration longest = Duration::max();
    constexpr Duration shortest = Duration::min();
    const std::int64_t seconds = *token.expiresIn;
    const Duration issued = token.issuedAt.time_since_epoch();
    Duration expiry;
    if (seconds >= std::chrono::duration_cast<std::chrono::seconds>(longest).count())
        expiry = longest;
    else if (seconds <= std::chrono::duration_cast<std::chrono::seconds>(shortest).count())
        expiry = shortest;
    else if (const Duration lifetime = std::chrono::seconds(seconds); lifetime > Duration::zero())
        expiry = issued > longest - lifetime ? longest : issued + lifetime;
    else
        expiry = issued < shortest - lifetime ? shortest : issued + lifetime;
    // Example: for a token issued at t with expiresIn 3600, expiry is t+3600s. The token is fresh
    // only while now is before t+3540s; at exactly t+3540s the strict comparison already calls it
    // stale.
    return std::chrono::system_clock::time_point(expiry) > m_clock.now() + renewalMargin;
}

void OAuth2TokenManager::getToken(const Uuid &cardId, const OAuth2Config &config, QObject *context,
                                  AccessTokenCompletion done)
{
    // The caller's context is checked once, inside finish; the inner requests below are guarded
    // only by this manager.
    auto finish = guarded<OAuth2Result<std::string>>(context, std::move(done));
    const auto cached = m_tokenCache.find(cardId);
    if (cached != m_tokenCache.end() && isFresh(cached->second)) {
        // A cache hit is still delivered on a later turn, like every other path. The token text is
        // copied now, before the cache can change.
        runLater(this, [finish, token = cached->second.accessToken] {
            finish(OAuth2Result<std::string>::success(token));
        });
        return;
    }
    if (cached != m_tokenCache.end() && cached->second.refreshToken) {
        // A secret that is missing or not valid UTF-8 is sent as an empty string rather than
        // stopping the refresh.
        const std::string secret = loadClientSecret(cardId).value_or(std::string());
        // The epoch is read as the request starts. If forgetCachedToken runs meanwhile, keepToken
        // leaves the reply out of the cache.
        refreshAccessToken(
            config.tokenURL, config.clientId, secret, *cached->second.refreshToken, this,
            [this, cardId, config, finish, epoch = tokenEpoch(cardId)](OAuth2Result<OAuth2Token> refreshed) {
                if (refreshed.ok()) {
                    keepToken(cardId, epoch, *refreshed.value);
                    finish(OAuth2Result<std::string>::success(refreshed.value->accessToken));
                    return;
                }
                // A failed refresh is not reported: a new grant decides.
                requestNewToken(cardId, config, this, finish);
            });
        return;
    }
    requestNewToken(cardId, config, this, finish);
}

void OAuth2TokenManager::requestNewToken(const Uuid &cardId, const OAuth2Config &config, QObject *context,
                                         AccessTokenCompletion done)
{
    const auto secret = loadClientSecret(cardId);
    // An empty secret counts as missing. The failure is still reported on a later turn, not
    // synchronously.
    if (!secret || secret->empty()) {
        runLater(context,
                 [done] { done(OAuth2Result<std::string>::failure(OAuth2Error::missingClientSecret())); });
        return;
    }
    // As in getToken, the epoch captured here keeps a reply out of the cache if the card is
    // forgotten meanwhile.
    requestClientCredentialsToken(
        config.tokenURL, config.clientId, *secret, config.scopes, config.audience, context,
        [this, cardId, done, epoch = tokenEpoch(cardId)](OAuth2Result<OAuth2Token> result) {
            if (!result.ok()) {
                done(OAuth2Result<std::string>::failure(std::move(*result.error)));
                return;
            }
            keepToken(cardId, epoch, *result.value);
            done(OAuth2Result<std::string>::success(result.value->accessToken));
        });
}

void OAuth2TokenManager::requestClientCredentialsToken(const std::string &tokenURL,
                                                       const std::string &clientId,
                                                       const std::string &clientSecret,
                                                       const std::optional<std::string> &scopes,
                                                       const std::optional<std::string> &audience,
                                                       QObject *context, TokenCompletion done)
{
    std::string body = "grant_type=client_credentials&client_id=" + formEncode(clientId) +
        "&client_secret=" + formEncode(clientSecret);
    // Scope and audience are left out when absent or empty. Every value is form-encoded, so an "&"
    // or "=" inside one cannot split a field.
    if (scopes && !scopes->empty())
        body += "&scope=" + formEncode(*scopes);
    if (audience && !audience->empty())
        body += "&audience=" + formEncode(*audience);
    requestToken(Grant::clientCredentials, tokenURL, body, std::nullopt, context, std::move(done));
}

void OAuth2TokenManager::refreshAccessToken(const std::string &tokenURL, const std::string &clientId,
                                            const std::string &clientSecret, const std::string &refreshToken,
                                            QObject *context, TokenCompletion done)
{
    const std::string body = "grant_type=refresh_token&client_id=" + formEncode(clientId) +
        "&client_secret=" + formEncode(clientSecret) + "&refresh_token=" + formEncode(refreshToken);
    // The refresh token sent is passed along so that a reply without a new one can keep it.
    requestToken(Grant::refresh, tokenURL, body, refreshToken, context, std::move(done));
}

void OAuth2TokenManager::requestToken(Grant grant, const std::string &tokenURL, const std::string &body,
                                      const std::optional<std::string> &sentRefreshToken, QObject *context,
                                      TokenCompletion done)
{
    auto finish = guarded<OAuth2Result<OAuth2Token>>(context, std::move(done));
    const QUrl url(QString::fromStdString(tokenURL), QUrl::StrictMode);
    // StrictMode rejects malformed URLs instead of correcting them. An empty or rejected URL fails
    // on a later turn without sending anything.
    if (tokenURL.empty() || !url.isValid()) {
        runLater(this,
                 [finish] { finish(OAuth2Result<OAuth2Token>::failure(OAuth2Error::invalidTokenURL())); });
        return;
    }
    URLRequest request(url);
    request.method = "POST";
    request.timeout = tokenRequestTimeout;
    request.setValue("application/x-www-form-urlencoded", "Content-Type");
    request.body = QByteArray::fromStdString(body);
    // The session callback is bound to this manager; finish then applies the caller's context
    // check.
    m_session.data(request, this, [this, grant, sentRefreshToken, finish](SecureURLResult result) {
        finish(tokenFromReply(grant, result, sentRefreshToken));
    });
}

OAuth2Result<OAuth2Token>
OAuth2TokenManager::tokenFromReply(Grant grant, const SecureURLResult &result,
                                   const std::optional<std::string> &sentRefreshToken) const
{
    using R = OAuth2Result<OAuth2Token>;
    // Checks run in order: a transport error passes through as the session's own error, then a
    // missing response, then a non-200 status, and only then is the token body read.
    if (result.error)
        return R::failure(*result.error);
    if (!result.response)
        return R::failure(grant == Grant::refresh ? OAuth2Error::refreshFailed()
                                                  : OAuth2Error::invalidResponse());

    const int status = result.response->statusCode;
    // A failed refresh never reads the body; in getToken it falls back to a new grant anyway.
    if (status != 200) {
        if (grant == Grant::refresh)
            return R::failure(OAuth2Error::refreshFailed());
        try {
            const auto error = OAuth2ErrorResponse::fromJson(json::parse(bodyView(result.data)));
            // Example: status 400 with {"error":"invalid_client"} and no description gives a
            // server error reading invalid_client. A body that does not decode gives "HTTP error:
            // 400".
            return R::failure(OAuth2Error::serverError(error.error_description.value_or(error.error)));
        } catch (const DecodeError &) {
            return R::failure(OAuth2Error::httpError(status));
        }
    }

    OAuth2TokenResponse reply;
    try {
        reply = OAuth2TokenResponse::fromJson(json::parse(bodyView(result.data)));
    } catch (const DecodeError &error) {
        return R::failure(OAuth2DecodeFailure { error.what() });
    }
    OAuth2Token token;
    token.accessToken = reply.access_token;
    token.tokenType = reply.token_type;
    token.expiresIn = reply.expires_in;
    token.refreshToken = reply.refresh_token;
    // A refresh reply may omit a new refresh token. The one just sent is kept, so later refreshes
    // stay possible.
    if (grant == Grant::refresh && !token.refreshToken)
        token.refreshToken = sentRefreshToken;
    token.scope = reply.scope;
    // The lifetime is counted from when the reply arrives, not from when the request was sent.
    token.issuedAt = m_clock.now();
    return R::success(std::move(token));
}

void OAuth2TokenManager::saveClientSecret(const std::string &secret, const Uuid &cardId)
{
    const std::string account = clientSecretAccount(cardId);
    // An empty secret removes both the keychain entry and any in-memory copy.
    if (secret.empty()) {
        m_secrets.remove(keychainService, account);
        m_sessionSecrets.erase(cardId);
        return;
    }
    // Failures are deliberately silent. Without a keyring that takes it, the secret is kept
    // in memory until the program quits, as the card's other secrets are.
    if (m_secrets.save(keychainService, account, secret).ok())
        m_sessionSecrets.erase(cardId);
    else
        m_sessionSecrets[cardId] = secret;
}

std::optional<std::string> OAuth2TokenManager::loadClientSecret(const Uuid &cardId)
{
    // A secret kept in memory is one the keychain refused, so it is newer than whatever the
    // keychain still holds: the value given last wins.
    std::optional<std::string> secret;
    if (const auto kept = m_sessionSecrets.find(cardId); kept != m_sessionSecrets.end())
        secret = kept->second;
    else
        secret = m_secrets.load(keychainService, clientSecretAccount(cardId));
    // A secret that is not valid UTF-8 is reported as absent. requestNewToken then fails with
    // missingClientSecret, and a refresh sends an empty secret.
    if (secret && !text::isValidUtf8(*secret))
        return std::nullopt;
    return secret;
}

void OAuth2TokenManager::deleteClientSecret(const Uuid &cardId)
{
    m_secrets.remove(keychainService, clientSecretAccount(cardId));
    m_sessionSecrets.erase(cardId);
    // Forgetting also bumps the epoch, so a token request already running for this card is not
    // cached.
    forgetCachedToken(cardId);
}

void OAuth2TokenManager::forgetCachedToken(const Uuid &cardId)
{
    m_tokenCache.erase(cardId);
    // operator[] creates a missing counter at 0 before incrementing, so a card's first forget
    // moves it from 0 to 1.
    ++m_tokenEpochs[cardId];
}

std::uint64_t OAuth2TokenManager::tokenEpoch(const Uuid &cardId) const
{
    const auto it = m_tokenEpochs.find(cardId);
    // A card that was never forgotten reads 0, the value operator[] starts from.
    return it == m_tokenEpochs.end() ? 0 : it->second;
}

void OAuth2TokenManager::keepToken(const Uuid &cardId, std::uint64_t epoch, const OAuth2Token &token)
{
    // A token asked for before the card's token was forgotten was made with what the card
    // held then: it is handed to that caller but not kept.
    if (epoch == tokenEpoch(cardId))
        m_tokenCache[cardId] = token;
}

} // namespace quillpane
