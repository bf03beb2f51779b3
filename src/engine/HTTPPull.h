#pragma once

// The request building and response reading of an HTTP pull card, without the I/O: the card
// engine sends what makeRequest gives through the secure session and records what
// readResponse or transportError make of the answer.

#include "model/CardFetchResult.h"
#include "model/JsonFwd.h"
#include "model/records/CardAction.h"
#include "model/records/CardConfig.h"
#include "sources/HTTPURLResponse.h"
#include "sources/RuleEvaluator.h"
#include "sources/SecureURLResult.h"
#include "sources/URLRequest.h"

#include <QByteArray>
#include <QUrl>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

class HTTPPull
{
public:
    static constexpr std::chrono::seconds requestTimeout { 30 };

    // The card's address, or nothing when the text is not a URL ("Invalid URL format").
    static std::optional<QUrl> parseURL(const std::string &text);

    // The "Authorization" value that basic and bearer cards carry; nothing for the other
    // kinds and for incomplete credentials.
    static std::optional<std::string> staticAuthorization(const CardConfig &config);

    // A GET of `url` with the time-out, the given authorisation, the card's own headers after
    // it (a non-empty key replaces an earlier field of that name) and the "_t" item that makes
    // every address unique.
    static URLRequest makeRequest(const CardConfig &config, const QUrl &url,
                                  const std::optional<std::string> &authorization,
                                  std::chrono::system_clock::time_point now);
    // `url` with "_t" = seconds since 1970 appended as the last query item.
    static QUrl withCacheBuster(const QUrl &url, std::chrono::system_clock::time_point now);

    // The card's error for a request that got no HTTP answer.
    static CardFetchResult transportError(const SessionError &error);

    struct Outcome
    {
        CardFetchResult result;
        // Card-data answers replace the card's actions (absent clears them).
        bool replacesActions = false;
        std::optional<std::vector<CardAction>> actions;
    };
    // An answer reduced to the card's result: error statuses, then the JSONPath extractions,
    // the card-data JSON, a JSON value read as text and the plain body, in that order.
    static Outcome readResponse(const CardConfig &config, const QByteArray &body,
                                const std::optional<HTTPURLResponse> &response);

    // Text of a JSON value: texts as they are, Booleans and numbers written out, a one-member
    // object as its member, an array as its elements' texts joined by ", "; nothing else.
    static std::optional<std::string> jsonValueToText(const Json &value);

    // The replacement value of the first matching rule, else `text`.
    static std::string applyRulesToText(const std::string &text, const std::vector<DisplayRule> &rules,
                                        RuleEvaluationContext context);
};

} // namespace quillpane
