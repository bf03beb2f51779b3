#pragma once

#include <string_view>

namespace quillpane {

// The secure session's own refusals. Only insecureConnection is raised: a refused
// certificate reaches the caller as a cancelled request (URLError::Code::cancelled).
enum class SecureURLError {
    insecureConnection,
    certificatePinningFailed,
    invalidCertificate,
};

// The fixed English message ("Connection must use HTTPS", ...).
std::string_view errorMessage(SecureURLError error);

} // namespace quillpane
