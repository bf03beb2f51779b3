#pragma once

// Local card definition to its upload form. Only what another machine can use travels:
// never the id, secrets, OAuth2, file-watch or script settings, flags or display rules.

#include "model/Json.h"
#include "model/cloud/CardSyncPayload.h"
#include "model/records/CardConfig.h"
#include "model/records/JSONPathExtraction.h"

namespace quillpane {

// Identifier: a push card's remoteCardId when it has one, else the slug of the push identifier,
// else of the name; every upload (the tile's, the sync sheet's, "upload all") uses it. The refresh interval is
// truncated to whole seconds (saturating; NaN gives 0).
CardSyncPayload makeCardSyncPayload(const CardConfig &config);

// "path" and "title" always; "icon", "color" and "format" only when set and not empty.
Json syncDictionary(const JSONPathExtraction &extraction);

} // namespace quillpane
