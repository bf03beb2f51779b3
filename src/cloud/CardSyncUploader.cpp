#include "cloud/CardSyncUploader.h"

namespace quillpane {

namespace {
CardSyncUploader *g_cardSyncUploader = nullptr;
}

CardSyncUploader *CardSyncUploader::shared()
{
    return g_cardSyncUploader;
}

void CardSyncUploader::setShared(CardSyncUploader *uploader)
{
    g_cardSyncUploader = uploader;
}

} // namespace quillpane
