#include "cloud/CardSyncUploader.h"

#include "platform/Installed.h"

namespace quillpane {

CardSyncUploader *CardSyncUploader::shared()
{
    return Installed<CardSyncUploader>::find();
}

void CardSyncUploader::setShared(CardSyncUploader *uploader)
{
    Installed<CardSyncUploader>::install(uploader);
}

} // namespace quillpane
