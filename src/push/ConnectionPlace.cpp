/*
 * Picks which connection gives way at the cap. rank maps each stage to a tier, or to none when the
 * place must be kept. givingWay scans every place once for the lowest tier, breaking ties first by
 * a per-stage score and then by acceptance order.
 */
#include "push/ConnectionPlace.h"

#include <limits>

namespace quillpane {

namespace {

// Lower gives way first; none for a place that is kept.
std::optional<int> rank(const ConnectionPlace &place)
{
    using Stage = ConnectionPlace::Stage;
    switch (place.stage) {
    case Stage::silent:
        return 0;
    case Stage::lingering:
        return 1;
    case Stage::headArriving:
        return 2;
    case Stage::answerUntaken:
        // An answer untaken for less than kUntakenAnswerTime keeps its place, so a brief stall is
        // never cut.
        if (place.untakenTime < ConnectionPlace::kUntakenAnswerTime)
            return std::nullopt;
        return 3;
    case Stage::bodyArriving:
        if (place.bodyRate() >= ConnectionPlace::kSteadyBodyBytesPerSecond)
            return std::nullopt;
        return 4;
    case Stage::readWaiting:
        return 5;
    case Stage::kept:
        return std::nullopt;
    }
    // Reached only for a stage value outside the enum; such a place is kept.
    return std::nullopt;
}

} // namespace

double ConnectionPlace::bodyRate() const
{
    const double seconds = std::chrono::duration<double>(bodyTime).count();
    // A body with no elapsed time counts as infinitely fast, so it stays above
    // kSteadyBodyBytesPerSecond and is kept.
    if (seconds <= 0)
        return std::numeric_limits<double>::infinity();
    // The extra byte keeps a fresh body from reading as zero: 0 bytes in 0.5 s gives 2 B/s, and 0
    // bytes in 2 s gives 0.5 B/s, so the longer stall ranks lower.
    return (static_cast<double>(bodyBytes) + 1) / seconds;
}

std::optional<std::size_t> ConnectionPlace::givingWay(std::span<const ConnectionPlace> places)
{
    using Stage = ConnectionPlace::Stage;
    std::optional<std::size_t> chosen;
    int chosenRank = 0;
    double chosenScore = 0;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const auto r = rank(places[i]);
        if (!r)
            continue;
        // Within a rank, the lower gives way first: the slowest body, the longest untaken answer.
        const double score = places[i].stage == Stage::bodyArriving ? places[i].bodyRate()
            : places[i].stage == Stage::answerUntaken
            ? -std::chrono::duration<double>(places[i].untakenTime).count()
            : 0;
        // Other stages all score 0, so within their tier the lowest order, the oldest place, wins.
        const bool before = !chosen || *r < chosenRank ||
            (*r == chosenRank &&
             (score < chosenScore || (score == chosenScore && places[i].order < places[*chosen].order)));
        if (before) {
            chosen = i;
            chosenRank = *r;
            chosenScore = score;
        }
    }
    return chosen;
}

} // namespace quillpane
