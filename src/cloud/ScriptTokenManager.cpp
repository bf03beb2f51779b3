#include "cloud/ScriptTokenManager.h"

#include "cloud/CloudWorkerURL.h"

#include <QCoreApplication>
#include <QTimer>

namespace quillpane {

bool ScriptTokenManager::takesScriptToken(const QUrl &url) const
{
    return isCloudWorkerURL(url);
}

void ScriptTokenManager::token(QObject *context, Completion done)
{
    QObject *receiver = context ? context : QCoreApplication::instance();
    QTimer::singleShot(0, receiver, [done = std::move(done)] {
        done(Result { std::nullopt, "not signed in" });
    });
}

} // namespace quillpane
