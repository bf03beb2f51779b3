/*
 * Describes a cloud failure and recognises the refusal of a build without a cloud address.
 * notConfigured marks that refusal as a badURL URLError carrying
 * CloudEndpoints::notConfiguredMessage. isNotConfigured matches only that exact code and text, so
 * any other badURL does not count.
 */
#include "cloud/APIFailure.h"

#include "cloud/CloudEndpoints.h"

namespace quillpane {

std::string APIFailure::description() const
{
    if (const auto *api = std::get_if<APIError>(&reason))
        return api->errorDescription();
    if (const auto *session = std::get_if<SessionError>(&reason))
        return localizedDescription(*session);
    // Reached only for the last alternative, so std::get cannot throw here.
    return std::get<JSONCodingError>(reason).message;
}

APIFailure APIFailure::notConfigured()
{
    return APIFailure { SessionError {
        URLError { URLError::Code::badURL, std::string(CloudEndpoints::notConfiguredMessage) } } };
}

bool APIFailure::isNotConfigured() const
{
    const auto *session = std::get_if<SessionError>(&reason);
    // SessionError is itself a variant, so a session error that is not a URLError yields null and
    // the check is false.
    const auto *url = session ? std::get_if<URLError>(session) : nullptr;
    return url && url->code == URLError::Code::badURL && url->description == CloudEndpoints::notConfiguredMessage;
}

} // namespace quillpane
