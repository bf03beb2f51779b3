#pragma once

#include "cloud/CloudTokenManager.h"
#include "engine/ScriptTokenSource.h"

#include <set>
#include <string>

namespace quillpane {

// The account's short-lived script token, sent with pulls of cards addressed to the cloud's
// card workers (isCloudWorkerURL). A CloudTokenManager on the "script-tokens" endpoint, with
// its own cache; unlike the action token, an empty account token counts as signed out and
// nothing is sent.
class ScriptTokenManager : public CloudTokenManager, public ScriptTokenSource
{
    Q_OBJECT

public:
    static Endpoint scriptEndpoint();

    // `workerHosts`: the hosts whose cards take the token (the build's, unless a test names others).
    explicit ScriptTokenManager(Services services, QObject *parent = nullptr);
    ScriptTokenManager(Services services, std::set<std::string> workerHosts, QObject *parent = nullptr);

    using CloudTokenManager::token;
    bool takesScriptToken(const QUrl &url) const override;
    void token(QObject *context, ScriptTokenSource::Completion done) override;

private:
    std::set<std::string> m_workerHosts;
};

} // namespace quillpane
