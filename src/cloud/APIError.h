#pragma once

#include <string>

namespace quillpane {

// The cloud REST client's own errors, each with the fixed message the account views show.
struct APIError
{
    enum class Case {
        validationError, // message: the payload
        serverError, // message: the payload
        invalidCredentials,
        twoFactorRequired,
        invalidTwoFactorCode,
        rateLimited,
        invalidResponse,
        unauthorized,
    };

    Case kind = Case::invalidResponse;
    std::string payload; // only validationError and serverError carry one

    static APIError validation(std::string message) { return { Case::validationError, std::move(message) }; }
    static APIError server(std::string message) { return { Case::serverError, std::move(message) }; }
    static APIError of(Case kind) { return { kind, {} }; }

    // Always present: the payload text, or the case's fixed message.
    std::string errorDescription() const;

    bool operator==(const APIError &) const = default;
};

} // namespace quillpane
