#pragma once

// A settings manager on a benchmark's storage, with the platform pieces it asks for doing
// nothing.

#include "BenchStorage.h"
#include "../tests/fakes/FakePlatform.h"
#include "../tests/fakes/FakeSessionValidator.h"
#include "engine/SettingsManager.h"
#include "platform/NullDockPolicy.h"
#include "platform/NullGlobalShortcuts.h"
#include "platform/NullNotchPanelControl.h"

namespace quillpane::bench {

struct BenchSettings
{
    explicit BenchSettings(BenchStorage &storage)
        : manager(SettingsManager::Services { storage.defaults, storage.secrets, loginItem, shortcuts, dock, notch,
                                              validator })
    {
    }

    FakeLoginItem loginItem;
    NullGlobalShortcuts shortcuts;
    NullDockPolicy dock;
    NullNotchPanelControl notch;
    FakeSessionValidator validator;
    SettingsManager manager;
};

} // namespace quillpane::bench
