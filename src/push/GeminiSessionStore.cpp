/*
 * Gives one process-wide GeminiSessionStore, created on the first call and never deleted.
 */
#include "push/GeminiSessionStore.h"

namespace quillpane {

GeminiSessionStore &GeminiSessionStore::shared()
{
    static auto *instance = new GeminiSessionStore;
    return *instance;
}

} // namespace quillpane
