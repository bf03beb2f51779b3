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
    case Stage::bodyArriving:
        if (place.bodyRate() >= ConnectionPlace::kSteadyBodyBytesPerSecond)
            return std::nullopt;
        return 3;
    case Stage::kept:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

double ConnectionPlace::bodyRate() const
{
    const double seconds = std::chrono::duration<double>(bodyTime).count();
    if (seconds <= 0)
        return std::numeric_limits<double>::infinity();
    return (static_cast<double>(bodyBytes) + 1) / seconds;
}

std::optional<std::size_t> ConnectionPlace::givingWay(std::span<const ConnectionPlace> places)
{
    std::optional<std::size_t> chosen;
    int chosenRank = 0;
    double chosenRate = 0;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const auto r = rank(places[i]);
        if (!r)
            continue;
        const double rate = *r == 3 ? places[i].bodyRate() : 0;
        const bool before = !chosen || *r < chosenRank ||
            (*r == chosenRank &&
             (rate < chosenRate || (rate == chosenRate && places[i].order < places[*chosen].order)));
        if (before) {
            chosen = i;
            chosenRank = *r;
            chosenRate = rate;
        }
    }
    return chosen;
}

} // namespace quillpane
