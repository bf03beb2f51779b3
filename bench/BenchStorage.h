#pragma once

// What a benchmark's card store stands on: real files under the current HOME, a secret store in
// memory, no pulls. Take the parts by name with a structured binding.

#include "../tests/fakes/FakeSecretStore.h"
#include "engine/CardStateCache.h"
#include "engine/NullCardPullWork.h"
#include "engine/WidgetSnapshotWriter.h"
#include "model/SystemClock.h"
#include "platform/QtTimerScheduler.h"
#include "platform/WidgetReloader.h"
#include "platform/linux/JsonFileUserDefaults.h"

namespace quillpane::bench {

struct BenchStorage
{
    JsonFileUserDefaults defaults { JsonFileUserDefaults::standardPath() };
    JsonFileUserDefaults appGroup { JsonFileUserDefaults::suitePath("group.com.quillpane") };
    FakeSecretStore secrets;
    QtTimerScheduler scheduler;
    SystemClock clock;
    CardStateCache cache { scheduler };
    NullCardPullWork pullWork;
    WidgetReloader reloader;
    WidgetSnapshotWriter writer { &appGroup, reloader, scheduler };
};

} // namespace quillpane::bench
