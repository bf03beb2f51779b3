#pragma once

// The JSONPath tester's state: it fetches the card's URL with the card's authentication and
// headers, keeps the last body (parsed once per fetch), and evaluates the expression on every
// change. The fetch and the token request are injected; their answers reach the model only
// while it exists.

#include "model/Json.h"
#include "model/Uuid.h"
#include "model/records/AuthType.h"
#include "model/records/HTTPHeader.h"
#include "model/records/OAuth2Config.h"
#include "sources/JSONPathEvaluator.h"
#include "sources/OAuth2TokenManager.h"
#include "sources/SecureURLSession.h"
#include "sources/URLRequest.h"

#include <QObject>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

struct JSONPathTestInputs
{
    std::string url; // as typed, not trimmed
    AuthType authType = AuthType::none;
    std::optional<std::string> basicUsername;
    std::optional<std::string> basicPassword;
    std::optional<std::string> bearerToken;
    std::optional<OAuth2Config> oauth2Config;
    std::optional<Uuid> oauth2CardId; // absent while the card is new
    std::vector<HTTPHeader> headers;
    std::string jsonPath;
};

namespace jsonPathTest {

inline constexpr std::chrono::seconds kTimeout { 30 };

// GET, 30-s time-out, the authentication header (a basic one only with a user name; OAuth2's
// from `oauth2Token`), then the custom headers with a key, a later one replacing an earlier.
URLRequest buildRequest(const QUrl &url, const JSONPathTestInputs &inputs,
                        const std::optional<std::string> &oauth2Token);
// A text as is; a whole number "%.0f", else "%.2f"; numbers "%.2f" joined by ", ".
std::string formatExtractedValue(const JSONPathResult &result);
// Object keys sorted, indented; none when the body is not an object or array.
std::optional<std::string> prettyResponse(const Json &document);

} // namespace jsonPathTest

class JSONPathTestModel : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        // The editor's URL grammar: none for text that is not a URL.
        std::function<std::optional<QUrl>(const std::string &)> parseURL;
        std::function<void(const URLRequest &, QObject *context, SecureURLSession::Completion)> fetch;
        // Why the session would refuse the URL (the HTTPS rule), asked before any token is
        // fetched for it; none: decided by the fetch alone.
        std::function<std::optional<SessionError>(const QUrl &)> checkURL;
        std::function<void(const Uuid &, const OAuth2Config &, QObject *context,
                           OAuth2TokenManager::AccessTokenCompletion)>
            getToken;

        // Through the secure session and the token manager (borrowed; they outlive the model).
        static Services on(SecureURLSession &session, OAuth2TokenManager &oauth2,
                           std::function<std::optional<QUrl>(const std::string &)> parseURL);
    };

    JSONPathTestModel(Services services, JSONPathTestInputs inputs, QObject *parent = nullptr);

    const JSONPathTestInputs &inputs() const { return m_inputs; }
    // Copies the extraction's path into the field and starts a fetch.
    void open();
    void fetchResponse();
    void evaluatePath();
    void setTestPath(std::string path); // evaluates

    bool isLoading() const { return m_loading; }
    const std::string &rawResponse() const { return m_rawResponse; }
    bool hasResponse() const { return m_responseData.has_value(); }
    const std::string &testPath() const { return m_testPath; }
    const std::string &extractedValue() const { return m_extractedValue; }
    const std::string &extractedType() const { return m_extractedType; }
    const std::optional<std::string> &errorMessage() const { return m_errorMessage; }
    bool canEvaluate() const { return !m_testPath.empty() && m_responseData.has_value(); }
    bool canUse() const { return !m_testPath.empty() && !m_errorMessage; }

signals:
    void changed();

private:
    void send(const QUrl &url, const std::optional<std::string> &token);
    void received(const SecureURLResult &result);
    void clearExtraction();

    Services m_services;
    JSONPathTestInputs m_inputs;
    bool m_loading = false;
    std::string m_rawResponse;
    std::optional<QByteArray> m_responseData;
    std::shared_ptr<const Json> m_parsed; // the last body, when it is an object or array
    std::string m_testPath;
    std::string m_extractedValue;
    std::string m_extractedType;
    std::optional<std::string> m_errorMessage;
};

} // namespace quillpane
