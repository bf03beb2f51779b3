/*
 * Checks the rule that picks which connection gives way at the server's connection cap: each row
 * pairs a list of places with the index ConnectionPlace::givingWay should return, or none. The
 * helpers build places from an order, where lower means older, and a stage, plus how long a body
 * has been read and how many bytes came, or how long an answer has lain untaken.
 */
#include "push/ConnectionPlace.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace quillpane;
using namespace std::chrono_literals;
using Stage = ConnectionPlace::Stage;

namespace {

ConnectionPlace place(std::uint64_t order, Stage stage)
{
    // Only order and stage are set; body time and byte count stay zero.
    return ConnectionPlace { order, stage, {}, 0 };
}

// A body that has been read for `time`, `bytes` of it in.
ConnectionPlace body(std::uint64_t order, std::chrono::nanoseconds time, std::size_t bytes)
{
    return ConnectionPlace { order, Stage::bodyArriving, time, bytes };
}

// An answer whose reader has taken nothing of it for `time`.
ConnectionPlace untaken(std::uint64_t order, std::chrono::nanoseconds time)
{
    // The fifth field is how long the reader has taken nothing; body time and bytes stay zero.
    return ConnectionPlace { order, Stage::answerUntaken, {}, 0, time };
}

} // namespace

TEST(ConnectionPlace, WhoGivesWayAtTheCap)
{
    struct Case
    {
        const char *name;
        std::vector<ConnectionPlace> places;
        std::optional<std::size_t> givingWay;
    };
    // 20 bytes over 20 s is one byte a second, while the upload's 16 000 000 bytes in 1 s is
    // treated as at pace by the rows below.
    const ConnectionPlace trickler = body(5, 20s, 20); // a byte a second
    const ConnectionPlace upload = body(6, 1s, 16'000'000);
    // The rows trace the order of giving way: silent, then lingering, then head arriving, then an
    // answer left untaken, then a slow body, then a read waiting. Within a stage the oldest goes,
    // and among bodies the slowest. Kept places never go, an answer untaken for only 100 ms is
    // passed over, and at 1 s a body of kSteadyBodyBytesPerSecond minus 1 bytes is kept while
    // minus 2 is cut.
    const std::vector<Case> cases {
        { "none", {}, std::nullopt },
        { "every request handed on or held back",
          { place(1, Stage::kept), place(2, Stage::kept) },
          std::nullopt },
        { "the oldest silent one first",
          { trickler, place(9, Stage::lingering), place(4, Stage::silent), place(3, Stage::silent) },
          3 },
        { "a lingering one before a head still coming",
          { place(2, Stage::headArriving), place(8, Stage::lingering), trickler },
          1 },
        { "the oldest head still coming before a trickling body",
          { trickler, place(7, Stage::headArriving), place(3, Stage::headArriving) },
          2 },
        { "an answer left untaken before a trickling body",
          { trickler, untaken(9, ConnectionPlace::kUntakenAnswerTime) },
          1 },
        { "of answers left untaken, the longest", { untaken(1, 3s), untaken(2, 9s), untaken(3, 5s) }, 1 },
        { "a reader that took some of its answer just now is kept", { untaken(1, 100ms), trickler }, 1 },
        { "a head still coming before an answer left untaken",
          { untaken(1, 60s), place(2, Stage::headArriving) },
          1 },
        { "a trickling body before a read waiting for its answer",
          { place(1, Stage::readWaiting), trickler },
          1 },
        { "of reads waiting, the oldest",
          { place(3, Stage::readWaiting), place(2, Stage::readWaiting), place(1, Stage::kept) },
          1 },
        { "a trickling body, not the upload beside it", { upload, trickler, place(1, Stage::kept) }, 1 },
        { "the slowest body, however young", { body(1, 20s, 2000), body(2, 3s, 1) }, 1 },
        { "of bodies as slow, the oldest", { body(4, 2s, 3), body(3, 1s, 1) }, 1 },
        // A body that has only just begun is not judged on the nothing that came so far.
        { "a body just begun after an old trickler", { body(1, 2ms, 0), trickler }, 1 },
        { "a body begun this very moment is kept", { body(1, 0ns, 0) }, std::nullopt },
        { "an upload at pace is never cut", { upload, place(1, Stage::kept) }, std::nullopt },
        { "nor one just at the steady rate",
          { body(1, 1s, static_cast<std::size_t>(ConnectionPlace::kSteadyBodyBytesPerSecond) - 1) },
          std::nullopt },
        { "but one just below it is, once nothing else can go",
          { body(1, 1s, static_cast<std::size_t>(ConnectionPlace::kSteadyBodyBytesPerSecond) - 2) },
          0 },
    };
    // givingWay returns a position in the list, not the order field, so every expected value
    // counts positions.
    for (const auto &c : cases)
        EXPECT_EQ(ConnectionPlace::givingWay(c.places), c.givingWay) << c.name;
}
