/*
 * Turns OAuth2 failures into user-facing text. OAuth2Error maps its kind to a phrase, and
 * localizedDescription dispatches on which alternative the failure variant holds.
 */
#include "sources/OAuth2Error.h"

namespace quillpane {

std::string OAuth2Error::message() const
{
    switch (m_kind) {
    case Kind::httpError:
        return "HTTP error: " + std::to_string(m_statusCode);
    case Kind::serverError:
        return m_text;
    case Kind::invalidTokenURL:
        return "Invalid token URL";
    case Kind::invalidResponse:
        return "Invalid response from server";
    case Kind::refreshFailed:
        return "Token refresh failed";
    case Kind::missingClientSecret:
        return "Client secret not found";
    }
    // Reached only by a Kind value outside the enumerators, which yields empty text.
    return {};
}

std::string localizedDescription(const OAuth2Failure &failure)
{
    if (const auto *error = std::get_if<OAuth2Error>(&failure))
        return error->message();
    if (const auto *session = std::get_if<SessionError>(&failure))
        return localizedDescription(*session);
    // By elimination this is a decode failure, shown with the decoder's message as it stands.
    return std::get<OAuth2DecodeFailure>(failure).message;
}

} // namespace quillpane
