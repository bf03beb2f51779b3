#pragma once

#include "sources/SecureURLResult.h"

#include <optional>
#include <string>
#include <variant>

namespace quillpane {

// A token endpoint's refusal or an unusable token request.
class OAuth2Error
{
public:
    enum class Kind {
        httpError,
        serverError,
        invalidTokenURL,
        invalidResponse,
        refreshFailed,
        missingClientSecret
    };

    static OAuth2Error httpError(int statusCode) { return OAuth2Error(Kind::httpError, statusCode, {}); }
    static OAuth2Error serverError(std::string text)
    {
        return OAuth2Error(Kind::serverError, 0, std::move(text));
    }
    static OAuth2Error invalidTokenURL() { return OAuth2Error(Kind::invalidTokenURL, 0, {}); }
    static OAuth2Error invalidResponse() { return OAuth2Error(Kind::invalidResponse, 0, {}); }
    static OAuth2Error refreshFailed() { return OAuth2Error(Kind::refreshFailed, 0, {}); }
    static OAuth2Error missingClientSecret() { return OAuth2Error(Kind::missingClientSecret, 0, {}); }

    Kind kind() const { return m_kind; }
    int statusCode() const { return m_statusCode; }
    // "HTTP error: 500", the server's own text, "Invalid token URL", ...
    std::string message() const;

private:
    OAuth2Error(Kind kind, int statusCode, std::string text)
        : m_kind(kind)
        , m_statusCode(statusCode)
        , m_text(std::move(text))
    {
    }

    Kind m_kind;
    int m_statusCode;
    std::string m_text;
};

// A token reply with status 200 whose body is not a token response; carries the decoder's message.
struct OAuth2DecodeFailure
{
    std::string message;
};

// Whatever a token request can fail with: the manager's own error, the secure session's
// error (passed through unchanged), or an undecodable token reply.
using OAuth2Failure = std::variant<OAuth2Error, SessionError, OAuth2DecodeFailure>;

std::string localizedDescription(const OAuth2Failure &failure);

// A value or the failure that stopped it.
template<typename T> struct OAuth2Result
{
    std::optional<T> value;
    std::optional<OAuth2Failure> error;

    bool ok() const { return value.has_value(); }
    static OAuth2Result success(T v) { return OAuth2Result { std::move(v), std::nullopt }; }
    static OAuth2Result failure(OAuth2Failure f) { return OAuth2Result { std::nullopt, std::move(f) }; }
};

} // namespace quillpane
