#pragma once

#include "engine/ScriptTokenSource.h"

namespace quillpane {

// The account's short-lived script token, sent to the cloud's worker hosts
// (isCloudWorkerURL). Until the cloud account exists every request fails with "not signed in".
class ScriptTokenManager : public ScriptTokenSource
{
public:
    bool takesScriptToken(const QUrl &url) const override;
    void token(QObject *context, Completion done) override;
};

} // namespace quillpane
