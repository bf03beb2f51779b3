#include "cloud/APIFailure.h"

namespace quillpane {

std::string APIFailure::description() const
{
    if (const auto *api = std::get_if<APIError>(&reason))
        return api->errorDescription();
    if (const auto *session = std::get_if<SessionError>(&reason))
        return localizedDescription(*session);
    return std::get<JSONCodingError>(reason).message;
}

} // namespace quillpane
