/*
 * Classifies a stage's free status word in two steps. kindOf lower-cases the whole word, looks it
 * up in kWords and falls back to pending. lookOf then uses that kind as an index into kLooks for a
 * colour and a symbol name. All three public functions go through kindOf, so a word's colour,
 * symbol and active flag always agree.
 */
#include "model/StageStatus.h"

#include "model/Text.h"
#include "model/records/EnumText.h"

#include <array>

namespace quillpane {

namespace {

// What a stage's word means; each meaning has one look.
enum class StageKind { pending, active, finished, failed, skipped, warning, blocked, cancelled };

// Several words share a kind. For example, "Done" lowers to "done" and reads as finished, while
// "complete" is absent and reads as pending.
constexpr enumtext::Table<StageKind, 23> kWords { {
    { StageKind::pending, "pending" },    { StageKind::pending, "waiting" },
    { StageKind::pending, "queued" },     { StageKind::active, "in_progress" },
    { StageKind::active, "running" },     { StageKind::active, "active" },
    { StageKind::active, "current" },     { StageKind::finished, "completed" },
    { StageKind::finished, "done" },      { StageKind::finished, "success" },
    { StageKind::finished, "passed" },    { StageKind::failed, "failed" },
    { StageKind::failed, "error" },       { StageKind::failed, "failure" },
    { StageKind::skipped, "skipped" },    { StageKind::skipped, "skip" },
    { StageKind::skipped, "ignored" },    { StageKind::warning, "warning" },
    { StageKind::warning, "warn" },       { StageKind::blocked, "blocked" },
    { StageKind::blocked, "paused" },     { StageKind::cancelled, "cancelled" },
    { StageKind::cancelled, "canceled" },
} };

// Both fields view string literals; the public functions copy them into std::string.
struct StageLook
{
    std::string_view color;
    std::string_view symbol;
};

// Indexed by StageKind.
constexpr std::array<StageLook, 8> kLooks { {
    { "gray", "circle" },
    { "blue", "circle.fill" },
    { "green", "checkmark.circle.fill" },
    { "red", "xmark.circle.fill" },
    { "gray", "minus.circle" },
    { "orange", "exclamationmark.triangle.fill" },
    { "orange", "pause.circle.fill" },
    { "gray", "xmark.circle" },
} };

// Words outside the table, near misses included, read as pending.
StageKind kindOf(std::string_view status)
{
    return enumtext::fromText(kWords, text::toLower(status)).value_or(StageKind::pending);
}

const StageLook &lookOf(std::string_view status)
{
    // The cast relies on kLooks following the enum's declaration order: pending is 0 (gray circle)
    // and blocked is 6 (orange pause).
    return kLooks[static_cast<std::size_t>(kindOf(status))];
}

} // namespace

std::string stageStatusColorName(std::string_view status)
{
    return std::string(lookOf(status).color);
}

std::string stageStatusSymbolName(std::string_view status)
{
    return std::string(lookOf(status).symbol);
}

bool isActiveStatusKeyword(std::string_view status)
{
    // Only the four active words pass; "in progress" with a space is not in the table, so it reads
    // as pending and gives false.
    return kindOf(status) == StageKind::active;
}

} // namespace quillpane
