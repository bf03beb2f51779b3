/*
 * Holds the process-wide CloudCardPusher pointer: setShared stores it, and shared returns it, null
 * until set.
 */
#include "cloud/CloudCardPusher.h"

namespace quillpane {

namespace {
CloudCardPusher *g_cloudCardPusher = nullptr;
}

CloudCardPusher *CloudCardPusher::shared()
{
    return g_cloudCardPusher;
}

void CloudCardPusher::setShared(CloudCardPusher *pusher)
{
    g_cloudCardPusher = pusher;
}

} // namespace quillpane
