/*
 * Builds the tester's HTTP request, formats what a JSONPath extraction returns, and pretty-prints
 * JSON bodies. It also drives the model through a fetch-then-evaluate cycle. open() copies the
 * card's path and calls fetchResponse(), which checks the URL and, for OAuth2, first asks the
 * token manager for a token; send() then hands the built request to the injected fetch. received()
 * stores the body, parses it once into m_parsed and re-runs evaluatePath(), which every later path
 * change also calls. Each state change ends with changed(), the model's only way of reporting
 * progress.
 */
#include "ui/rules/JSONPathTestModel.h"

#include "model/Text.h"
#include "sources/JSONPathError.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace quillpane {

namespace jsonPathTest {

URLRequest buildRequest(const QUrl &url, const JSONPathTestInputs &inputs,
                        const std::optional<std::string> &oauth2Token)
{
    URLRequest request(url);
    request.method = "GET";
    request.timeout = kTimeout;
    switch (inputs.authType) {
    case AuthType::basic:
        // Basic authentication needs both fields present and a non-empty user name. An empty
        // password still sends, in which case the encoded pair is the user name followed by a bare
        // colon.
        if (inputs.basicUsername && inputs.basicPassword && !inputs.basicUsername->empty()) {
            const QByteArray pair = QByteArray::fromStdString(*inputs.basicUsername + ":" + *inputs.basicPassword);
            request.setValue("Basic " + pair.toBase64(), "Authorization");
        }
        break;
    case AuthType::bearer:
        if (inputs.bearerToken && !inputs.bearerToken->empty())
            request.setValue(QByteArray::fromStdString("Bearer " + *inputs.bearerToken), "Authorization");
        break;
    case AuthType::oauth2:
        // With no token, the request goes out with no Authorization header.
        if (oauth2Token)
            request.setValue(QByteArray::fromStdString("Bearer " + *oauth2Token), "Authorization");
        break;
    default:
        break;
    }
    // Custom headers are set after the authentication one, so a custom header keyed
    // "Authorization" overwrites the computed value. Entries with an empty key are skipped.
    for (const HTTPHeader &header : inputs.headers)
        if (!header.key.empty())
            request.setValue(QByteArray::fromStdString(header.value), QByteArray::fromStdString(header.key));
    return request;
}

std::string formatExtractedValue(const JSONPathResult &result)
{
    if (const auto *text = std::get_if<std::string>(&result.value))
        return *text;
    if (const auto *number = std::get_if<double>(&result.value))
        return text::fixedDouble(*number, std::trunc(*number) == *number ? 0 : 2);
    // Every number of a list with two decimals, whole or not, so the list reads in one precision.
    std::string joined;
    // A result that is neither text nor a single number is read as the list alternative. For
    // example, [1, 2.5] becomes "1.00, 2.50".
    for (const double n : std::get<std::vector<double>>(result.value)) {
        if (!joined.empty())
            joined += ", ";
        joined += text::fixedDouble(n, 2);
    }
    return joined;
}

namespace {

// nlohmann's map-backed json keeps keys sorted.
nlohmann::json sorted(const Json &value)
{
    // Objects and arrays are rebuilt recursively into nlohmann::json. Leaves go through a
    // dump-and-parse round trip to convert them from the Json type.
    if (value.is_object()) {
        nlohmann::json object = nlohmann::json::object();
        for (const auto &[key, item] : value.items())
            object[key] = sorted(item);
        return object;
    }
    if (value.is_array()) {
        nlohmann::json array = nlohmann::json::array();
        for (const Json &item : value)
            array.push_back(sorted(item));
        return array;
    }
    return nlohmann::json::parse(value.dump());
}

} // namespace

std::optional<std::string> prettyResponse(const Json &document)
{
    if (!document.is_object() && !document.is_array())
        return std::nullopt;
    // Any nlohmann exception from the conversion or the dump gives no pretty text. The caller then
    // falls back to showing the body as text.
    try {
        return sorted(document).dump(2);
    } catch (const nlohmann::json::exception &) {
        return std::nullopt;
    }
}

} // namespace jsonPathTest

JSONPathTestModel::Services JSONPathTestModel::Services::on(
    SecureURLSession &session, OAuth2TokenManager &oauth2,
    std::function<std::optional<QUrl>(const std::string &)> parseURL)
{
    Services services;
    services.parseURL = std::move(parseURL);
    services.fetch = [&session](const URLRequest &request, QObject *context, SecureURLSession::Completion done) {
        session.data(request, context, std::move(done));
    };
    // on() always sets checkURL, so services built here always get the early refusal path in
    // fetchResponse().
    services.checkURL = [&session](const QUrl &url) { return session.checkURL(url); };
    services.getToken = [&oauth2](const Uuid &card, const OAuth2Config &config, QObject *context,
                                  OAuth2TokenManager::AccessTokenCompletion done) {
        oauth2.getToken(card, config, context, std::move(done));
    };
    return services;
}

JSONPathTestModel::JSONPathTestModel(Services services, JSONPathTestInputs inputs, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_inputs(std::move(inputs))
{
}

void JSONPathTestModel::open()
{
    m_testPath = m_inputs.jsonPath;
    fetchResponse();
}

void JSONPathTestModel::fetchResponse()
{
    const std::optional<QUrl> url = m_services.parseURL(m_inputs.url);
    // An unparsable URL ends here without touching the loading flag, the stored body or the
    // extraction; only the shown text changes.
    if (!url) {
        m_rawResponse = "Invalid URL";
        emit changed();
        return;
    }
    // Loading starts and the old extraction is cleared before any network work, and changed() lets
    // the view show its spinner.
    m_loading = true;
    m_errorMessage.reset();
    m_extractedValue.clear();
    m_extractedType.clear();
    emit changed();
    // A URL the session refuses fails before a token is fetched, so none is issued for it.
    if (m_services.checkURL) {
        if (std::optional<SessionError> refusal = m_services.checkURL(*url)) {
            // The refusal is passed to received() as a failed result, so it appears in the same
            // "Error: " form as a failed fetch.
            received(SecureURLResult { {}, std::nullopt, std::move(refusal) });
            return;
        }
    }
    // A token is requested only when both the config and the card id exist. Otherwise an OAuth2
    // card is sent with no token, and buildRequest then adds no Authorization header.
    if (m_inputs.authType == AuthType::oauth2 && m_inputs.oauth2Config && m_inputs.oauth2CardId) {
        // The answer is dropped once this model is gone (the context).
        m_services.getToken(*m_inputs.oauth2CardId, *m_inputs.oauth2Config, this,
                            [this, url = *url](OAuth2Result<std::string> token) {
                                if (!token.ok()) {
                                    // A token failure ends loading and shows the error, but leaves
                                    // the stored body and the last extraction as they were.
                                    m_rawResponse = "OAuth2 Error: " + localizedDescription(*token.error);
                                    m_loading = false;
                                    emit changed();
                                    return;
                                }
                                send(url, *token.value);
                            });
        return;
    }
    send(*url, std::nullopt);
}

void JSONPathTestModel::send(const QUrl &url, const std::optional<std::string> &token)
{
    // Passing this as the context ties the completion's delivery to the model's lifetime.
    m_services.fetch(jsonPathTest::buildRequest(url, m_inputs, token), this,
                     [this](SecureURLResult result) { received(result); });
}

void JSONPathTestModel::received(const SecureURLResult &result)
{
    m_loading = false;
    if (!result.ok()) {
        // The earlier body stays for evaluation.
        m_rawResponse = "Error: " + localizedDescription(*result.error);
        emit changed();
        return;
    }
    m_responseData = result.data;
    // m_parsed is cleared first, so a new body that is not a JSON object or array leaves no parse
    // of the previous body behind.
    m_parsed.reset();
    const std::string_view body(result.data.constData(), static_cast<std::size_t>(result.data.size()));
    std::optional<std::string> pretty;
    try {
        auto parsed = std::make_shared<Json>(json::parse(body));
        // A valid scalar body such as 42 parses but is neither an object nor an array, so it is
        // shown as text and m_parsed stays empty.
        if (parsed->is_object() || parsed->is_array()) {
            pretty = jsonPathTest::prettyResponse(*parsed);
            m_parsed = std::move(parsed);
        }
    } catch (const std::exception &) {
        // Not JSON: shown as text.
    }
    if (pretty)
        m_rawResponse = std::move(*pretty);
    else
        m_rawResponse = text::isValidUtf8(body) ? std::string(body) : std::string("Unable to decode response");
    if (!m_testPath.empty())
        evaluatePath();
    emit changed();
}

void JSONPathTestModel::clearExtraction()
{
    m_errorMessage.reset();
    m_extractedValue.clear();
    m_extractedType.clear();
}

void JSONPathTestModel::evaluatePath()
{
    clearExtraction();
    if (!m_testPath.empty() && m_responseData) {
        try {
            // A response that yielded no object or array, including scalar JSON or non-JSON text,
            // is reported as invalid JSON instead of being evaluated.
            if (!m_parsed)
                throw JSONPathError::invalidJSON("Could not parse JSON data");
            const JSONPathResult result = evaluateParsedJSONPath(*m_parsed, m_testPath);
            m_extractedType = result.type;
            m_extractedValue = jsonPathTest::formatExtractedValue(result);
        } catch (const JSONPathError &error) {
            m_errorMessage = error.errorDescription();
        } catch (const std::exception &error) {
            m_errorMessage = error.what();
        }
    }
    // changed() fires even when nothing was evaluated, so clearing the path also clears the shown
    // result.
    emit changed();
}

void JSONPathTestModel::setTestPath(std::string path)
{
    // The new path is evaluated at once against the stored body, with no new fetch.
    m_testPath = std::move(path);
    evaluatePath();
}

} // namespace quillpane
