#pragma once

#include "cloud/APIError.h"
#include "sources/SecureURLResult.h"

#include <string>
#include <variant>

namespace quillpane {

// A reply body that did not decode as the expected record, or a request body that could not
// be written; `message` is the JSON layer's own text.
struct JSONCodingError
{
    std::string message;
    bool operator==(const JSONCodingError &) const = default;
};

// Why a cloud call failed: the client's own error, the session's (transport, HTTPS rule), or
// the JSON layer's. Callers show description().
struct APIFailure
{
    std::variant<APIError, SessionError, JSONCodingError> reason;

    const APIError *apiError() const { return std::get_if<APIError>(&reason); }
    bool isAPIError(APIError::Case kind) const { return apiError() && apiError()->kind == kind; }
    std::string description() const;

    // The refusal of a build without a cloud address: no request was sent.
    static APIFailure notConfigured();
    bool isNotConfigured() const;
};

} // namespace quillpane
