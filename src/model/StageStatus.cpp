#include "model/StageStatus.h"

#include "model/Text.h"

#include <array>

namespace quillpane {

namespace {

struct StageWord
{
    std::string_view word;
    std::string_view color;
    std::string_view symbol;
    bool active;
};

constexpr std::array<StageWord, 23> kWords { {
    { "pending", "gray", "circle", false },
    { "waiting", "gray", "circle", false },
    { "queued", "gray", "circle", false },
    { "in_progress", "blue", "circle.fill", true },
    { "running", "blue", "circle.fill", true },
    { "active", "blue", "circle.fill", true },
    { "current", "blue", "circle.fill", true },
    { "completed", "green", "checkmark.circle.fill", false },
    { "done", "green", "checkmark.circle.fill", false },
    { "success", "green", "checkmark.circle.fill", false },
    { "passed", "green", "checkmark.circle.fill", false },
    { "failed", "red", "xmark.circle.fill", false },
    { "error", "red", "xmark.circle.fill", false },
    { "failure", "red", "xmark.circle.fill", false },
    { "skipped", "gray", "minus.circle", false },
    { "skip", "gray", "minus.circle", false },
    { "ignored", "gray", "minus.circle", false },
    { "warning", "orange", "exclamationmark.triangle.fill", false },
    { "warn", "orange", "exclamationmark.triangle.fill", false },
    { "blocked", "orange", "pause.circle.fill", false },
    { "paused", "orange", "pause.circle.fill", false },
    { "cancelled", "gray", "xmark.circle", false },
    { "canceled", "gray", "xmark.circle", false },
} };

constexpr StageWord kOther { "", "gray", "circle", false };

const StageWord &lookup(std::string_view status)
{
    const std::string t = text::toLower(status);
    for (const auto &w : kWords)
        if (t == w.word)
            return w;
    return kOther;
}

} // namespace

std::string stageStatusColorName(std::string_view status)
{
    return std::string(lookup(status).color);
}

std::string stageStatusSymbolName(std::string_view status)
{
    return std::string(lookup(status).symbol);
}

bool isActiveStatusKeyword(std::string_view status)
{
    return lookup(status).active;
}

} // namespace quillpane
