#pragma once

#include "engine/SessionValidator.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace quillpane {

// Used until a cloud client is wired in: the server cannot be reached, so every check
// answers false, on the next turn of the event loop as a real check would.
class OfflineSessionValidator : public SessionValidator
{
public:
    void validateSession(std::function<void(bool valid)> done) override
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [done = std::move(done)] { done(false); }, Qt::QueuedConnection);
    }
};

} // namespace quillpane
