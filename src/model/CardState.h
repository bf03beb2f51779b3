#pragma once

// The live state of one card, held in memory by the card engine and never stored as a
// whole. The engine keeps its invariants: a present cachedResult is successful, and
// currentError is present only while isStale.

#include "model/CardFetchResult.h"
#include "model/Uuid.h"
#include "model/records/CardAction.h"
#include "model/records/CardConfig.h"
#include "model/records/CardErrorType.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

struct CardState
{
    struct CurrentError
    {
        std::string message;
        CardErrorType type = CardErrorType::unknown;
    };

    Uuid id; // always config.id
    CardConfig config;
    CardFetchResult result;
    std::optional<CardFetchResult> cachedResult;
    std::optional<std::chrono::system_clock::time_point> lastUpdated;
    std::optional<std::chrono::system_clock::time_point> lastSuccessfulUpdate;
    bool isLoading = false;
    bool isStale = false;
    std::optional<CurrentError> currentError;
    std::optional<std::vector<CardAction>> actions; // card-level buttons from the latest data
    // Set by the card engine to a new number on every change of this state, so a view can
    // tell an unchanged card without comparing its items.
    std::uint64_t revision = 0;
};

} // namespace quillpane
