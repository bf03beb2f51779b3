#pragma once

// How a connection of the loopback server uses its place, as the server sees it when a new
// connection arrives at the connection cap, and which one gives way to the newcomer. Pure, on
// plain values.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace quillpane {

struct ConnectionPlace
{
    enum class Stage {
        silent, // has sent nothing yet
        lingering, // answered; what its client still sends is only dropped
        headArriving, // its head has begun and not ended
        bodyArriving, // its head is in and its body is being read
        answerUntaken, // answered; its reader takes nothing of what is left to send
        readWaiting, // a read handed on, waiting for its answer; told busy, its client asks again
        kept, // its request was handed on or answered, or the server holds it back for room
    };

    // A body arriving at least this fast keeps its place whatever else is waiting: a local
    // client sends many times faster, even on a busy machine.
    static constexpr double kSteadyBodyBytesPerSecond = 64 * 1024;
    // A reader that has taken nothing of its answer for this long holds its place (and the answer
    // laid out for it) for nothing while a newcomer is kept out: a reader at work takes some every
    // few milliseconds, even on a busy machine, and 512 readers that never take theirs would
    // otherwise keep every client out for as long as this.
    static constexpr std::chrono::milliseconds kUntakenAnswerTime { 250 };

    std::uint64_t order = 0; // order of acceptance: lower is older
    Stage stage = Stage::kept;
    // Stage::bodyArriving: how long its body has been read, and how many body bytes came.
    std::chrono::nanoseconds bodyTime {};
    std::size_t bodyBytes = 0;
    // Stage::answerUntaken: how long its reader has taken nothing.
    std::chrono::nanoseconds untakenTime {};

    // Which of `places` gives way to a new connection, or none when each is kept. First the
    // oldest silent one, then the oldest lingering one, then the oldest whose head is still
    // coming; then the answered one whose reader has taken nothing for longest, once that is
    // kUntakenAnswerTime; then the one whose body arrives slowest, counted since its body began
    // (one more byte than came, so a body that has only just begun is not judged on nothing);
    // last the oldest read waiting for its answer. A body arriving steadily, a reader taking its
    // answer and any other request handed on are never cut.
    static std::optional<std::size_t> givingWay(std::span<const ConnectionPlace> places);

    // Body bytes a second, as givingWay() ranks them.
    double bodyRate() const;
};

} // namespace quillpane
