#pragma once

#include "platform/UpdateChecker.h"

namespace quillpane {

// An updater with no feed unless a test says otherwise; counts the checks asked for.
class FakeUpdateChecker : public UpdateChecker
{
    Q_OBJECT
public:
    bool canCheckForUpdates() const override { return canCheck; }
    bool checksForUpdates() const override { return hasFeed; }
    bool isUpdateAvailable() const override { return updateAvailable; }
    void checkForUpdates() override { ++checks; }

    bool canCheck = false;
    bool hasFeed = false;
    bool updateAvailable = false;
    int checks = 0;
};

} // namespace quillpane
