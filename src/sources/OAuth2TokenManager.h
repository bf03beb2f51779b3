#pragma once

// Bearer tokens for OAuth2 cards: the client-credentials grant, the refresh-token grant when
// the server handed out a refresh token, one token per card cached in memory and renewed
// shortly before it expires, and each card's client secret in the keychain. Lives on the main
// thread; results arrive through callbacks on a later turn of the event loop.

// moc cannot parse the C++20 library headers these pull in; it needs none of them.
#ifndef Q_MOC_RUN
#include "model/Uuid.h"
#include "model/records/OAuth2Config.h"
#include "model/records/OAuth2Token.h"
#include "sources/OAuth2Error.h"
#endif

#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quillpane {

class Clock;
class SecretStore;
class SecureURLSession;
struct SecureURLResult;

class OAuth2TokenManager : public QObject
{
    Q_OBJECT

public:
    // A cached token is renewed once it has less than this left.
    static constexpr std::chrono::seconds renewalMargin { 60 };
    static constexpr std::chrono::seconds tokenRequestTimeout { 60 };

    using TokenCompletion = std::function<void(OAuth2Result<OAuth2Token>)>;
    using AccessTokenCompletion = std::function<void(OAuth2Result<std::string>)>;

    // All three are borrowed and must outlive the manager.
    OAuth2TokenManager(SecureURLSession &session, SecretStore &secrets, const Clock &clock,
                       QObject *parent = nullptr);

    const std::string keychainService;

    // The access token to send as "Bearer " + token: the cached one while it is fresh, else a
    // refreshed one, else a new client-credentials token. `done` is called once, later; it is
    // dropped when `context` was given and is gone by then.
    void getToken(const Uuid &cardId, const OAuth2Config &config, QObject *context,
                  AccessTokenCompletion done);

    void requestClientCredentialsToken(const std::string &tokenURL, const std::string &clientId,
                                       const std::string &clientSecret,
                                       const std::optional<std::string> &scopes,
                                       const std::optional<std::string> &audience, QObject *context,
                                       TokenCompletion done);
    void refreshAccessToken(const std::string &tokenURL, const std::string &clientId,
                            const std::string &clientSecret, const std::string &refreshToken,
                            QObject *context, TokenCompletion done);

    // Stores or replaces the card's secret; an empty secret deletes it. Failures are silent: a
    // secret the keychain does not take is kept in memory until the program quits.
    void saveClientSecret(const std::string &secret, const Uuid &cardId);
    std::optional<std::string> loadClientSecret(const Uuid &cardId);
    // Deletes the secret and forgets the card's cached token.
    void deleteClientSecret(const Uuid &cardId);
    // Forgets the card's cached token, so its next request gets a new one (after its
    // credentials changed); a token request already under way is then not cached either.
    void forgetCachedToken(const Uuid &cardId);

    // "clientSecret-" + the card's upper-case UUID text.
    static std::string clientSecretAccount(const Uuid &cardId);
    // A form value: every character of the Unicode categories L, M and N and "-._~" as it
    // stands, everything else as %XX of its UTF-8 bytes (a space is %20).
    static std::string formEncode(std::string_view value);

private:
    enum class Grant { clientCredentials, refresh };

    void requestToken(Grant grant, const std::string &tokenURL, const std::string &body,
                      const std::optional<std::string> &sentRefreshToken, QObject *context,
                      TokenCompletion done);
    OAuth2Result<OAuth2Token> tokenFromReply(Grant grant, const SecureURLResult &result,
                                             const std::optional<std::string> &sentRefreshToken) const;
    void requestNewToken(const Uuid &cardId, const OAuth2Config &config, QObject *context,
                         AccessTokenCompletion done);
    bool isFresh(const OAuth2Token &token) const;
    // How often the card's token was forgotten; a reply caches its token only while unchanged.
    std::uint64_t tokenEpoch(const Uuid &cardId) const;
    void keepToken(const Uuid &cardId, std::uint64_t epoch, const OAuth2Token &token);

    SecureURLSession &m_session;
    SecretStore &m_secrets;
    const Clock &m_clock;
    std::map<Uuid, OAuth2Token> m_tokenCache;
    std::map<Uuid, std::uint64_t> m_tokenEpochs;
    // Client secrets the keychain did not take, for this run only; newer than what it holds.
    std::map<Uuid, std::string> m_sessionSecrets;
};

} // namespace quillpane
