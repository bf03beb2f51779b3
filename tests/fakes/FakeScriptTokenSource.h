#pragma once

#include "engine/ScriptTokenSource.h"

#include <QUrl>

#include <functional>
#include <optional>
#include <string>

namespace quillpane {

// Answers every token request at once: with `currentToken` when set, else "not signed in".
class FakeScriptTokenSource : public ScriptTokenSource
{
public:
    bool takesScriptToken(const QUrl &url) const override { return takesToken && takesToken(url); }

    void token(QObject *, Completion done) override
    {
        done(currentToken ? Result { currentToken, {} } : Result { {}, "not signed in" });
    }

    // Empty: no address takes the token.
    std::function<bool(const QUrl &)> takesToken;
    std::optional<std::string> currentToken;
};

} // namespace quillpane
