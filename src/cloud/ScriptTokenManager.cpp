#include "cloud/ScriptTokenManager.h"

#include <QCoreApplication>
#include <QTimer>

namespace quillpane {

ScriptTokenManager &ScriptTokenManager::shared()
{
    static ScriptTokenManager instance;
    return instance;
}

void ScriptTokenManager::token(QObject *context, Completion done)
{
    QObject *receiver = context ? context : QCoreApplication::instance();
    QTimer::singleShot(0, receiver, [done = std::move(done)] {
        done(Result { std::nullopt, "not signed in" });
    });
}

} // namespace quillpane
