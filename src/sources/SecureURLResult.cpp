/*
 * Gives a session error's user text: the policy's fixed message, else the transport error's own
 * description.
 */
#include "sources/SecureURLResult.h"

namespace quillpane {

std::string localizedDescription(const SessionError &error)
{
    if (const auto *secure = std::get_if<SecureURLError>(&error))
        return std::string(errorMessage(*secure));
    return std::get<URLError>(error).description;
}

} // namespace quillpane
