/*
 * Turns each error case into the text the user sees. Validation and server errors return the
 * payload they carry, and every other case returns a fixed sentence.
 */
#include "cloud/APIError.h"

namespace quillpane {

std::string APIError::errorDescription() const
{
    switch (kind) {
    case Case::validationError:
    case Case::serverError:
        return payload;
    case Case::invalidCredentials:
        return "Invalid email or password.";
    case Case::twoFactorRequired:
        return "Two-factor authentication required.";
    case Case::invalidTwoFactorCode:
        return "Invalid two-factor authentication code.";
    case Case::rateLimited:
        return "Too many login attempts. Please try again later.";
    case Case::invalidResponse:
        return "Invalid response from server.";
    case Case::unauthorized:
        return "Session expired. Please log in again.";
    }
    // Reached only when `kind` holds a value outside the listed cases; it falls back to the
    // invalid-response text.
    return "Invalid response from server.";
}

} // namespace quillpane
