#pragma once

// What a script card shows for one run of its script: push JSON, loose items, menu-style
// lines or plain text, tried in that order. Pure; no display rules apply to script output.

#include "model/CardFetchResult.h"
#include "model/records/CardConfig.h"
#include "sources/ScriptResult.h"

#include <string>

namespace quillpane {

class ScriptOutput
{
public:
    // The card's result for a finished run (time-out, failure or output).
    static CardFetchResult read(const ScriptResult &result, const CardConfig &card);
    // The card's result for the bytes a successful run printed.
    static CardFetchResult readOutput(const std::string &bytes, const CardConfig &card);
};

} // namespace quillpane
