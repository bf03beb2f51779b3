/*
 * Configures a CloudTokenManager for action tokens: actionEndpoint supplies the endpoint name, the
 * status-error prefix, the invalid-response text and a flag passed on unchanged.
 */
#include "actions/ActionTokenManager.h"

namespace quillpane {

CloudTokenManager::Endpoint ActionTokenManager::actionEndpoint()
{
    return { "action-tokens", "Action token request failed with status ",
             "Invalid response from action token endpoint", true };
}

ActionTokenManager::ActionTokenManager(Services services, QObject *parent)
    : CloudTokenManager(actionEndpoint(), std::move(services), parent)
{
}

} // namespace quillpane
