/*
 * Specialises the shared token manager for script tokens and adapts its results to the
 * ScriptTokenSource interface. The set of worker hosts decides which URLs receive a token.
 */
#include "cloud/ScriptTokenManager.h"

#include "cloud/CloudWorkerURL.h"

namespace quillpane {

CloudTokenManager::Endpoint ScriptTokenManager::scriptEndpoint()
{
    // The final false makes an empty account token count as signed out.
    return { "script-tokens", "Script token request failed with status ",
             "Invalid response from script token endpoint", false };
}

ScriptTokenManager::ScriptTokenManager(Services services, QObject *parent)
    : ScriptTokenManager(std::move(services), cloudWorkerHosts(), parent)
{
}

ScriptTokenManager::ScriptTokenManager(Services services, std::set<std::string> workerHosts, QObject *parent)
    : CloudTokenManager(scriptEndpoint(), std::move(services), parent)
    , m_workerHosts(std::move(workerHosts))
{
}

bool ScriptTokenManager::takesScriptToken(const QUrl &url) const
{
    return isCloudWorkerURL(url, m_workerHosts);
}

void ScriptTokenManager::token(QObject *context, ScriptTokenSource::Completion done)
{
    CloudTokenManager::token(context, [done = std::move(done)](CloudTokenManager::Result result) {
        if (result.token)
            return done(ScriptTokenSource::Result { result.token, {} });
        // A failure reaches the source as the error's description; when no error is present, the
        // text is empty.
        done(ScriptTokenSource::Result { std::nullopt, result.error ? result.error->description : std::string() });
    });
}

} // namespace quillpane
