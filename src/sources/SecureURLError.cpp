/*
 * Maps each SecureURLError to its fixed English message; a value outside the three enumerators
 * yields an empty view.
 */
#include "sources/SecureURLError.h"

namespace quillpane {

std::string_view errorMessage(SecureURLError error)
{
    switch (error) {
    case SecureURLError::insecureConnection:
        return "Connection must use HTTPS";
    case SecureURLError::certificatePinningFailed:
        return "Certificate pinning validation failed";
    case SecureURLError::invalidCertificate:
        return "Server certificate is invalid";
    }
    return {};
}

} // namespace quillpane
