/*
 * Turns a card's settings into a GET request and reduces the answer to a CardFetchResult, with no
 * I/O of its own. makeRequest combines the cache-busting address, the static authorisation and the
 * card's headers. transportError maps failures that got no HTTP answer. readResponse tries its
 * readers in a fixed order, sharing one rule context built from status and body, and returns the
 * first that produces something.
 */
#include "engine/HTTPPull.h"

#include "model/Base64.h"
#include "model/CardDataResponse.h"
#include "model/Json.h"
#include "model/Text.h"
#include "model/ValueFormat.h"
#include "model/ValueText.h"
#include "sources/JSONPathError.h"
#include "sources/JSONPathEvaluator.h"

#include <algorithm>
#include <cmath>

namespace quillpane {

std::optional<QUrl> HTTPPull::parseURL(const std::string &text)
{
    if (text.empty())
        return std::nullopt;
    // StrictMode makes text with characters that would need percent-encoding invalid instead of
    // repairing it.
    QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

std::optional<std::string> HTTPPull::staticAuthorization(const CardConfig &config)
{
    switch (config.authType) {
    case AuthType::basic:
        // The password must be present but may be empty, while the user name may not: "ann" with
        // "" encodes "ann:".
        if (config.basicUsername && !config.basicUsername->empty() && config.basicPassword)
            return "Basic " + base64::encode(*config.basicUsername + ":" + *config.basicPassword);
        return std::nullopt;
    case AuthType::bearer:
        if (config.bearerToken && !config.bearerToken->empty())
            return "Bearer " + *config.bearerToken;
        return std::nullopt;
    case AuthType::none:
    case AuthType::oauth2:
        return std::nullopt;
    }
    return std::nullopt;
}

QUrl HTTPPull::withCacheBuster(const QUrl &url, std::chrono::system_clock::time_point now)
{
    const double seconds = std::chrono::duration<double>(now.time_since_epoch()).count();
    const QString item = QStringLiteral("_t=") + QString::fromStdString(text::shortestDouble(seconds));
    QUrl out = url;
    // The existing query is kept byte for byte; only the new item is added.
    const QString query = url.query(QUrl::FullyEncoded);
    // A query "a=1" becomes "a=1&_t=…", and an address without a query gets just "_t=…"; if the
    // result is invalid the unchanged url is used, without the item.
    out.setQuery(query.isEmpty() ? item : query + QLatin1Char('&') + item, QUrl::StrictMode);
    return out.isValid() ? out : url;
}

URLRequest HTTPPull::makeRequest(const CardConfig &config, const QUrl &url,
                                 const std::optional<std::string> &authorization,
                                 std::chrono::system_clock::time_point now)
{
    URLRequest request(withCacheBuster(url, now));
    request.method = "GET";
    request.timeout = std::chrono::duration_cast<std::chrono::milliseconds>(requestTimeout);
    if (authorization)
        request.setValue(QByteArray::fromStdString(*authorization), "Authorization");
    for (const HTTPHeader &header : config.headers) {
        if (!header.key.empty())
            request.setValue(QByteArray::fromStdString(header.value), QByteArray::fromStdString(header.key));
    }
    return request;
}

CardFetchResult HTTPPull::transportError(const SessionError &error)
{
    using Code = URLError::Code;
    // Only a URLError with one of the listed codes gets a fixed message and type; any other code
    // or error kind falls back to its localized description, typed unknown.
    if (const auto *urlError = std::get_if<URLError>(&error)) {
        switch (urlError->code) {
        case Code::notConnectedToInternet:
        case Code::networkConnectionLost:
            return CardFetchResult::error("No internet connection", CardErrorType::offline);
        case Code::timedOut:
            return CardFetchResult::error("Request timed out", CardErrorType::timeout);
        case Code::cannotFindHost:
        case Code::cannotConnectToHost:
        case Code::dnsLookupFailed:
            return CardFetchResult::error("Cannot reach server", CardErrorType::unavailable);
        case Code::badURL:
        case Code::unsupportedURL:
            return CardFetchResult::error("Invalid URL", CardErrorType::invalidURL);
        default:
            break;
        }
    }
    return CardFetchResult::error(localizedDescription(error), CardErrorType::unknown);
}

std::optional<std::string> HTTPPull::jsonValueToText(const Json &value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_boolean())
        return value.get<bool>() ? "true" : "false";
    if (value.is_number())
        return json::numberText(value);
    // Objects unwrap only with exactly one member, recursing into it; an empty or larger object
    // gives nothing.
    if (value.is_object()) {
        if (value.size() != 1)
            return std::nullopt;
        return jsonValueToText(value.begin().value());
    }
    if (value.is_array()) {
        std::string joined;
        bool first = true;
        // Elements without text (null, larger objects) are skipped: ["a", null, "b"] gives "a, b",
        // and an array of only nulls gives an empty string rather than nothing.
        for (const Json &element : value) {
            const auto elementText = jsonValueToText(element);
            if (!elementText)
                continue;
            if (!first)
                joined += ", ";
            joined += *elementText;
            first = false;
        }
        return joined;
    }
    return std::nullopt;
}

std::string HTTPPull::applyRulesToText(const std::string &text, const std::vector<DisplayRule> &rules,
                                       RuleEvaluationContext context)
{
    if (rules.empty())
        return text;
    // The context is a copy, so setting itemValue here does not carry over into the caller's base
    // context.
    context.itemValue = text;
    const RuleEvaluationResult result = RuleEvaluator::evaluate(rules, context);
    return result.value ? *result.value : text;
}

namespace {

HTTPPull::Outcome only(CardFetchResult result)
{
    return { std::move(result), false, std::nullopt };
}

CardData extractionItem(const CardConfig &config, const JSONPathExtraction &extraction,
                        const JSONPathResult &match)
{
    CardData item;
    item.id = extraction.id.toString();
    item.title = extraction.title.empty() ? config.name : extraction.title;
    // A match becomes a number, a list of numbers or text by its type name; any other type name is
    // read as text.
    if (match.type == "number")
        item.setValue(CardValue::number(match.number()));
    else if (match.type == "array")
        item.setValue(CardValue::array(match.numbers()));
    else
        item.setValue(CardValue::text(match.text()));
    item.icon = extraction.icon;
    item.emoji = extraction.emoji;
    // A menu-bar item prefers its own text colour when one is set; otherwise, and off the menu
    // bar, the ordinary colour is used.
    item.color =
        extraction.menuBar && extraction.menuBarTextColor ? extraction.menuBarTextColor : extraction.color;
    item.menuBar = extraction.menuBar;
    item.menuBarBackground = extraction.menuBarBackground;
    const std::string_view format = rawValue(extraction.format);
    if (!format.empty())
        item.format = std::string(format);
    return item;
}

} // namespace

HTTPPull::Outcome HTTPPull::readResponse(const CardConfig &config, const QByteArray &body,
                                         const std::optional<HTTPURLResponse> &response)
{
    // 5xx is checked before 4xx, so 503 gives "Server error (503)"; statuses below 400, redirects
    // included, are read as answers, and a missing response skips both checks.
    if (response && response->statusCode >= 500)
        return only(CardFetchResult::error("Server error (" + std::to_string(response->statusCode) + ")",
                                           CardErrorType::serverError));
    if (response && response->statusCode >= 400)
        return only(CardFetchResult::error(
            "Resource not found (" + std::to_string(response->statusCode) + ")", CardErrorType::unavailable));

    const std::string_view bytes(body.constData(), static_cast<std::size_t>(body.size()));
    std::optional<std::string> bodyText;
    // Invalid UTF-8 leaves bodyText unset, so rules see no raw response and the plain-text reader
    // at the end cannot be used.
    if (text::isValidUtf8(bytes))
        bodyText = std::string(bytes);

    RuleEvaluationContext base;
    if (response)
        base.httpStatus = response->statusCode;
    base.rawResponse = bodyText;

    if (!config.jsonPathExtractions.empty()) {
        std::vector<CardData> items;
        std::optional<std::string> firstFailure;
        for (const JSONPathExtraction &extraction : config.jsonPathExtractions) {
            if (extraction.path.empty())
                continue;
            JSONPathResult match;
            try {
                match = evaluateJSONPath(bytes, extraction.path);
            } catch (const JSONPathError &e) {
                // Only the first failure's message is kept; later extractions are still tried, so
                // one bad path does not hide the other values.
                if (!firstFailure)
                    firstFailure = e.errorDescription();
                continue;
            } catch (const std::exception &e) {
                if (!firstFailure)
                    firstFailure = std::string("JSONPath error: ") + e.what();
                continue;
            }
            CardData item = extractionItem(config, extraction, match);
            RuleEvaluationContext context = base;
            context.extractedValue = displayText(item.value);
            std::vector<DisplayRule> rules = extraction.displayRules;
            rules.insert(rules.end(), config.displayRules.begin(), config.displayRules.end());
            items.push_back(RuleEvaluator::apply(item, rules, context));
        }
        if (!items.empty()) {
            // Without a configured count the columns follow the item count up to 3: two items give
            // 2, five give 3.
            const std::int64_t columns = config.jsonPathColumns
                ? *config.jsonPathColumns
                : std::min<std::int64_t>(static_cast<std::int64_t>(items.size()), 3);
            return only(CardFetchResult::structured(std::move(items), columns));
        }
        // The error surfaces only when no path produced an item; if every path was empty the
        // answer falls through to the readers below.
        if (firstFailure)
            return only(CardFetchResult::error(*firstFailure, CardErrorType::jsonPathError));
    }

    const std::optional<Json> parsed = json::tryParse(bytes);
    if (parsed) {
        try {
            // fromJson throws for JSON that is not card data, which sends control to the catch and
            // on to the value reading.
            CardDataResponse data = CardDataResponse::fromJson(*parsed);
            std::vector<CardData> items;
            items.reserve(data.items.size());
            for (const CardData &item : data.items)
                items.push_back(RuleEvaluator::apply(item, config.displayRules, base));
            // Declared columns are clamped to 1–4, defaulting to 1: 6 gives 4, 0 gives 1.
            const std::int64_t columns = std::clamp<std::int64_t>(data.columns.value_or(1), 1, 4);
            // Only this reader sets replacesActions, moving the answer's actions, possibly absent,
            // into the outcome.
            return { CardFetchResult::structured(std::move(items), columns), true, std::move(data.actions) };
        } catch (const std::exception &) {
            // Not card-data JSON: read on as a value.
        }
        // Parsed scalars skip this step and are shown through the body text below; objects or
        // arrays that yield no text fall through as well.
        if (parsed->is_object() || parsed->is_array()) {
            if (const auto valueText = jsonValueToText(*parsed))
                return only(CardFetchResult::simple(applyRulesToText(*valueText, config.displayRules, base)));
        }
    }

    if (bodyText)
        return only(CardFetchResult::simple(applyRulesToText(*bodyText, config.displayRules, base)));
    return only(CardFetchResult::error("Unable to parse response data", CardErrorType::parseError));
}

} // namespace quillpane
