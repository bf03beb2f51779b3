#pragma once

// The content of a card export file.

#include "model/JsonFwd.h"
#include "model/records/ExportableCardConfig.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace quillpane {

struct CardExport
{
    static constexpr std::int64_t kCurrentVersion = 1;

    std::int64_t version = kCurrentVersion; // any integer is accepted on reading
    // Coded as ISO 8601 UTC text with whole seconds ("2024-03-05T07:08:09Z").
    std::chrono::system_clock::time_point exportDate;
    bool includesCredentials = false;
    std::vector<ExportableCardConfig> cards; // in card-list order

    // All four keys are required; any failing card fails the whole record.
    static CardExport fromJson(const Json &value, const std::string &path = {});

    bool operator==(const CardExport &) const = default;
};

Json toJson(const CardExport &record);

} // namespace quillpane
