/*
 * Returns one process-wide store, created on first use, never destroyed.
 */
#include "push/ClaudeCodeSessionStore.h"

namespace quillpane {

ClaudeCodeSessionStore &ClaudeCodeSessionStore::shared()
{
    static auto *instance = new ClaudeCodeSessionStore;
    return *instance;
}

} // namespace quillpane
