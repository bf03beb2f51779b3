/*
 * Exercises the card state cache, which holds the last result of each card by UUID in memory and
 * writes them all as one JSON object to a file, debounced through the scheduler and carried out on
 * a writer thread. setEntry and removeEntry change memory, scheduleSave arms a save one second
 * out, flush writes any pending save at once and waits for it, and load replaces memory with what
 * the file holds after filtering. restoreInto copies entries into card states and marks old ones
 * stale. Results are checked partly through captured stdout, where the cache reports its saves and
 * loads.
 */
#include "engine/CardStateCache.h"

#include "fakes/FakeScheduler.h"
#include "fakes/TempHome.h"
#include "model/CardState.h"
#include "model/Json.h"
#include "model/PushBounds.h"
#include "platform/AppPaths.h"
#include "sources/ScriptOutput.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

using namespace quillpane;
using namespace std::chrono;

namespace {

// A fixed instant in whole seconds since the epoch, used as the entries' timestamp.
const system_clock::time_point kNow { seconds(1704067200) };

CachedCardState simpleEntry(const std::string &text, system_clock::time_point when = kNow)
{
    return CachedCardState { CardFetchResult::simple(text), when };
}

// Deterministic UUIDs that differ only in their last byte, so each n names a distinct card and
// tests can rebuild the same id.
Uuid idNumber(std::uint8_t n)
{
    Uuid::Bytes bytes {};
    bytes[15] = n;
    bytes[0] = 0xab;
    return Uuid(bytes);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT inside a void helper only ends this helper, not the calling test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Counts possibly overlapping occurrences, since each search restarts one past the previous match.
int count(const std::string &haystack, const std::string &needle)
{
    int n = 0;
    for (auto pos = haystack.find(needle); pos != std::string::npos; pos = haystack.find(needle, pos + 1))
        ++n;
    return n;
}

// Each test gets a temporary home and a fake scheduler whose timers run only when the test
// advances it.
struct CacheTest : testing::Test
{
    TempHome home;
    FakeScheduler scheduler;
};

} // namespace

TEST_F(CacheTest, StreamOfChangesIsWrittenOnceASecond)
{
    CardStateCache cache(scheduler);
    EXPECT_EQ(cache.filePath(), AppPaths::applicationSupport() + "/state_cache.json");
    EXPECT_TRUE(QFileInfo(AppPaths::applicationSupport()).isDir()) << "the folder is made at creation";

    // A change every 50 ms for 1.5 s: one write at the end of the first second holding all
    // twenty changes so far, then one more for the rest.
    testing::internal::CaptureStdout();
    // Thirty changes 50 ms apart over ten ids. At i = 19 the scheduler reaches 1000 ms after the
    // first request, so the save fires once with ids 0 to 9 holding v10 to v19. The changes from i
    // = 20 on arm a new save that is still pending when the loop ends at 1500 ms, so later
    // requests do not push the window back.
    for (std::uint8_t i = 0; i < 30; ++i) {
        cache.setEntry(idNumber(i % 10), simpleEntry("v" + std::to_string(i)));
        cache.scheduleSave();
        if (i == 19) {
            EXPECT_FALSE(QFileInfo::exists(cache.filePath())) << "nothing before the window ends";
        }
        scheduler.advance(milliseconds(50));
        if (i == 19) {
            // flush waits for the writer thread, so the file can be read right away.
            cache.flush();
            const Json first = json::parse(readAll(cache.filePath()).toStdString());
            EXPECT_EQ(first[idNumber(9).toString()]["result"]["data"], "v19");
        }
    }
    EXPECT_EQ(scheduler.pendingCount(), 1u);
    // The remaining second fires the second save; idNumber(0) was last set to v20, at i = 20.
    scheduler.advance(milliseconds(1000));
    cache.flush();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "CardStateCache: Saved 10 states to disk\nCardStateCache: Saved 10 states to disk\n");
    EXPECT_FALSE(cache.hasPendingSave());

    const auto permissions = QFileInfo(cache.filePath()).permissions();
    // The file is readable and writable by its owner and by no one else.
    EXPECT_TRUE(permissions.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_FALSE(
        permissions &
        (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther))
        << "owner only";
    const Json document = json::parse(readAll(cache.filePath()).toStdString());
    ASSERT_EQ(document.size(), 10u);
    const std::string firstId = idNumber(0).toString();
    // Each entry stores the result and its timestamp, with kNow written in the ISO form shown.
    EXPECT_EQ(document[firstId],
              Json::parse(R"({"result":{"type":"simple","data":"v20"},"timestamp":"2024-01-01T00:00:00Z"})"))
        << document.dump();
}

TEST_F(CacheTest, SavedEntriesLoadBack)
{
    CardStateCache cache(scheduler);
    CardData item;
    item.title = "CPU";
    item.setValue(CardValue::number(42));
    // One structured entry and one simple entry 30 hours old; load does not judge age, so both
    // come back.
    cache.setEntry(idNumber(1), CachedCardState { CardFetchResult::structured({ item }, 2), kNow });
    cache.setEntry(idNumber(2), simpleEntry("ok", kNow - hours(30)));
    testing::internal::CaptureStdout();
    cache.save();

    CardStateCache reread(scheduler);
    reread.load();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "CardStateCache: Saved 2 states to disk\nCardStateCache: Loaded 2 cached states\n");
    ASSERT_EQ(reread.entries().size(), 2u);
    const CachedCardState *structured = reread.entry(idNumber(1));
    ASSERT_NE(structured, nullptr);
    // Compared through JSON, so the structured item's title and value round-trip.
    EXPECT_EQ(structured->result.toJson(), cache.entry(idNumber(1))->result.toJson());
    EXPECT_EQ(structured->timestamp, kNow);
    EXPECT_EQ(reread.entry(idNumber(2))->timestamp, kNow - hours(30));
}

// A script's loose items carry a kind while their value stays the printed text: after a restart
// the card shows the same texts under the same kinds, not the kinds' defaults.
TEST_F(CacheTest, LooseScriptItemsKeepKindAndValueOverARestart)
{
    CardConfig card;
    card.source = CardSource::pull(PullMode::script);
    // The output has gauge, status and number items whose values are strings, plus one item with
    // neither type nor value.
    const CardFetchResult printed = ScriptOutput::readOutput(
        R"({"items":[{"title":"Load","type":"gauge","value":"42%"},{"title":"Up","type":"status","value":"Down"},)"
        R"({"title":"CPU","type":"number","value":"7"},{"title":"x"}]})",
        card);
    ASSERT_NE(printed.asStructured(), nullptr);
    CardStateCache cache(scheduler);
    cache.setEntry(idNumber(1), CachedCardState { printed, kNow });
    testing::internal::CaptureStdout();
    cache.save();
    CardStateCache reread(scheduler);
    reread.load();
    // The output is discarded; the save and load lines are checked in other tests.
    testing::internal::GetCapturedStdout();

    ASSERT_NE(reread.entry(idNumber(1)), nullptr);
    const CardFetchResult::Structured *restored = reread.entry(idNumber(1))->result.asStructured();
    ASSERT_NE(restored, nullptr);
    const std::vector<CardData> &before = printed.asStructured()->items;
    ASSERT_EQ(restored->items.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(before[i].title);
        // Each item comes back with its kind, its value still stored as text, and its id.
        EXPECT_EQ(restored->items[i].type, before[i].type);
        EXPECT_EQ(restored->items[i].value.type(), CardValueType::text);
        EXPECT_EQ(restored->items[i].value.toJson(), before[i].value.toJson());
        EXPECT_EQ(restored->items[i].id, before[i].id);
    }
    EXPECT_EQ(restored->items[0].type, CardValueType::gauge);
    EXPECT_EQ(restored->items[0].value.get<CardValueType::text>(), "42%");
    // An ordinary item's stored form is as before.
    CardData plain;
    plain.title = "CPU";
    plain.setValue(CardValue::number(42));
    // An item whose value matches its type writes no valueType member, so ordinary items carry no
    // extra member.
    EXPECT_FALSE(plain.toJson().contains("valueType"));
}

TEST_F(CacheTest, LoadKeepsOnlyWhatItCanTrust)
{
    const std::string good = idNumber(1).toString();
    // The same kind of id written in lower case, to show that it is still read as a UUID.
    const std::string lower = QString::fromStdString(idNumber(2).toString()).toLower().toStdString();
    const std::string entry = R"({"result":{"type":"simple","data":"x"},"timestamp":"2024-01-01T00:00:00Z"})";
    struct Case
    {
        const char *name;
        std::string file;
        std::size_t entries;
        std::string output; // prefix of what load prints
    };
    // What load keeps: unparsable or non-object files load nothing, a non-UUID key is dropped
    // alone, one bad timestamp rejects the whole file, and an oversized entry or a stored error
    // result is dropped while the rest loads.
    const std::vector<Case> cases {
        { "not JSON", "not json {", 0, "CardStateCache: Failed to load cache: " },
        { "not an object", "[]", 0, "CardStateCache: Failed to load cache: " },
        { "a member that is not a UUID is dropped",
          "{\"" + good + "\":" + entry + ",\"card-7\":" + entry + "}", 1,
          "CardStateCache: Loaded 1 cached states\n" },
        { "lower-case UUID text is read", "{\"" + lower + "\":" + entry + "}", 1,
          "CardStateCache: Loaded 1 cached states\n" },
        { "a bad date fails the whole file",
          "{\"" + good + "\":" + entry + ",\"" + lower +
              R"(":{"result":{"type":"simple","data":"x"},"timestamp":"yesterday"}})",
          0, "CardStateCache: Failed to load cache: " },
        { "an entry past what one card may keep is dropped",
          "{\"" + good + "\":" + entry + ",\"" + idNumber(3).toString() +
              R"(":{"result":{"type":"simple","data":")" + std::string(pushbounds::kMaxCardBytes + 1, 'x') +
              R"("},"timestamp":"2024-01-01T00:00:00Z"}})",
          1,
          "CardStateCache: Dropped 1 cached states that keep more than cards may keep\n"
          "CardStateCache: Loaded 1 cached states\n" },
        { "a cached failure is dropped",
          "{\"" + good +
              R"(":{"result":{"type":"error","message":"m","errorType":"timeout"},"timestamp":"2024-01-01T00:00:00Z"}})",
          0, "CardStateCache: Loaded 0 cached states\n" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CardStateCache cache(scheduler);
        // An entry placed in memory before load, to show that load discards it whatever the file
        // holds.
        cache.setEntry(idNumber(9), simpleEntry("before"));
        writeFile(cache.filePath(), QByteArray::fromStdString(c.file));
        testing::internal::CaptureStdout();
        cache.load();
        const std::string out = testing::internal::GetCapturedStdout();
        // Only a prefix is compared, since failure lines end with the parser's own message.
        EXPECT_EQ(out.substr(0, c.output.size()), c.output) << out;
        EXPECT_EQ(cache.entries().size(), c.entries);
        EXPECT_EQ(cache.entry(idNumber(9)), nullptr) << "load replaces what was in memory";

        // The next save rewrites the file from what was kept.
        testing::internal::CaptureStdout();
        // Saving after load writes exactly the kept entries, so a rejected file is replaced by an
        // empty object.
        cache.save();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(json::parse(readAll(cache.filePath()).toStdString()).size(), c.entries);
    }
}

// Written entry by entry, the file is what the whole document pretty-printed would be.
TEST_F(CacheTest, TheFileIsTheWholeDocumentPrettyPrinted)
{
    CardData item;
    item.title = "Disk";
    item.setValue(CardValue::text("/dev/sda1 \"root\""));
    std::map<Uuid, CachedCardState> entries;
    // Even with no entries the output is the pretty-printed empty object, not an empty file.
    EXPECT_EQ(CardStateCache::encode(entries).toStdString(), json::dumpPretty(Json::object()));
    entries[idNumber(2)] = simpleEntry("two");
    EXPECT_EQ(CardStateCache::encode(entries).toStdString(),
              json::dumpPretty({ { idNumber(2).toString(), entries[idNumber(2)].toJson() } }));
    // Quotes inside a structured item's text check that escaping matches the whole-document dump.
    entries[idNumber(1)] = CachedCardState { CardFetchResult::structured({ item, item }, 2), kNow };
    entries[idNumber(3)] = simpleEntry("three");
    Json document = Json::object();
    for (const auto &[id, entry] : entries)
        document[id.toString()] = entry.toJson();
    // The reference is built by inserting every entry into one object and printing it in a single
    // call.
    EXPECT_EQ(CardStateCache::encode(entries).toStdString(), json::dumpPretty(document));
}

TEST_F(CacheTest, MissingFileLoadsEmptySilently)
{
    CardStateCache cache(scheduler);
    cache.setEntry(idNumber(1), simpleEntry("x"));
    testing::internal::CaptureStdout();
    // With no file yet, load clears memory and prints nothing, unlike a file that fails to parse.
    cache.load();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(cache.entries().empty());
}

TEST_F(CacheTest, FlushWritesAPendingSaveAtOnce)
{
    CardStateCache cache(scheduler);
    testing::internal::CaptureStdout();
    cache.flush();
    EXPECT_FALSE(QFileInfo::exists(cache.filePath())) << "nothing pending, nothing written";

    cache.setEntry(idNumber(1), simpleEntry("x"));
    cache.scheduleSave();
    // flush writes the pending save now and cancels the debounced one, so five more seconds bring
    // no second "Saved" line.
    cache.flush();
    EXPECT_TRUE(QFileInfo::exists(cache.filePath()));
    EXPECT_FALSE(cache.hasPendingSave());
    scheduler.advance(seconds(5));
    EXPECT_EQ(count(testing::internal::GetCapturedStdout(), "Saved"), 1)
        << "the debounced save does not run again";

    // Removing the last entry leaves an empty object behind.
    cache.removeEntry(idNumber(1));
    // Removing the only entry and saving writes {} rather than deleting the file.
    cache.scheduleSave();
    {
        // other uses the same default path; had its save still run after destruction, a second
        // "Saved" line would appear below.
        CardStateCache other(scheduler);
        other.scheduleSave();
    } // a cache that goes away drops its pending save
    testing::internal::CaptureStdout();
    scheduler.advance(seconds(1));
    cache.flush();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "CardStateCache: Saved 0 states to disk\n");
    EXPECT_EQ(json::parse(readAll(cache.filePath()).toStdString()), Json::object());
}

// The file is written on the cache's writer thread: however fast saves are asked for, one
// write of the file runs at a time, the newest entries win, and flush leaves them on disk.
TEST_F(CacheTest, WritesOfTheFileNeverOverlap)
{
    std::atomic<int> inFlight { 0 };
    std::atomic<int> maxInFlight { 0 };
    std::mutex mutex;
    std::vector<QByteArray> written;
    // Injected writer. It records the peak number of concurrent calls, gathers the streamed pieces
    // into one buffer, and sleeps 20 ms so that saves requested meanwhile would overlap if the
    // cache allowed it.
    const auto slowWrite = [&](const QString &, const AtomicFile::Pieces &pieces, QString *) {
        const int now = ++inFlight;
        // Lock-free maximum: compare_exchange_weak reloads seen on failure, and the loop stops
        // once the stored peak is at least now.
        for (int seen = maxInFlight; now > seen && !maxInFlight.compare_exchange_weak(seen, now);) {
        }
        QByteArray bytes;
        // Each piece is appended in order; only a document whose pieces all arrived is recorded as
        // written.
        const bool whole = pieces([&](std::string_view piece) {
            bytes.append(piece.data(), static_cast<qsizetype>(piece.size()));
            return true;
        });
        std::this_thread::sleep_for(milliseconds(20));
        if (whole) {
            std::lock_guard lock(mutex);
            written.push_back(bytes);
        }
        --inFlight;
        return whole;
    };
    testing::internal::CaptureStdout();
    {
        CardStateCache cache(scheduler, home.path() + "/cache.json", slowWrite);
        for (int i = 0; i < 60; ++i) {
            cache.setEntry(idNumber(1), simpleEntry("v" + std::to_string(i)));
            cache.scheduleSave();
            // Each fake second fires a save on the scheduler while the writes take real time on
            // the writer thread, so requests pile up behind a running write.
            scheduler.advance(seconds(1));
        }
        cache.flush();
        EXPECT_EQ(maxInFlight.load(), 1);
        std::lock_guard lock(mutex);
        ASSERT_FALSE(written.empty());
        EXPECT_LT(written.size(), 60u) << "saves waiting behind a write are coalesced";
        // The last write holds the newest value, v59.
        EXPECT_EQ(json::parse(written.back().toStdString())[idNumber(1).toString()]["result"]["data"], "v59");
    }
    testing::internal::GetCapturedStdout();
}

TEST_F(CacheTest, SaveFailureIsReportedAndTheEntriesStay)
{
    // The cache's folder cannot be made: a plain file stands where it should be.
    writeFile(home.path() + "/blocker", "x");
    // A regular file named blocker sits where the folder must go, so creating the folder, and with
    // it the save, fails.
    CardStateCache cache(scheduler, home.path() + "/blocker/state_cache.json");
    cache.setEntry(idNumber(1), simpleEntry("kept"));
    testing::internal::CaptureStdout();
    cache.save();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("CardStateCache: Failed to save cache: ", 0), 0u) << out;
    // A failed save leaves the in-memory entries untouched.
    EXPECT_EQ(cache.entries().size(), 1u);
}

TEST_F(CacheTest, RestoreMarksResultsOlderThanADayStale)
{
    CardStateCache cache(scheduler);
    // Four push cards, each loading with a placeholder error, as before any restore.
    std::vector<CardState> states(4);
    for (std::uint8_t i = 0; i < states.size(); ++i) {
        states[i].id = idNumber(i);
        states[i].config.id = idNumber(i);
        states[i].config.source = CardSource::push("p" + std::to_string(i));
        states[i].isLoading = true;
        states[i].result = CardFetchResult::error("Not loaded", CardErrorType::unknown);
    }
    // Ages of 25, 23 and exactly 24 hours; 24 hours already counts as stale, so the cutoff is
    // inclusive.
    cache.setEntry(idNumber(0), simpleEntry("old", kNow - hours(25)));
    cache.setEntry(idNumber(1), simpleEntry("recent", kNow - hours(23)));
    cache.setEntry(idNumber(2), simpleEntry("edge", kNow - hours(24)));

    testing::internal::CaptureStdout();
    // The return value counts restored cards; card 3 has no entry.
    EXPECT_EQ(cache.restoreInto(states, kNow), 3);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "CardManager: Restored cached state for card " + idNumber(0).toString() + ", stale: true\n" +
                  "CardManager: Restored cached state for card " + idNumber(1).toString() +
                  ", stale: false\n" + "CardManager: Restored cached state for card " +
                  idNumber(2).toString() + ", stale: true\n");

    EXPECT_TRUE(states[0].isStale);
    EXPECT_FALSE(states[1].isStale);
    // A restored card shows the cached result, also keeps it as cachedResult, takes the entry's
    // time as its last success, stops loading, and has no lastUpdated because nothing was fetched.
    EXPECT_EQ(states[1].result.asSimple()->text, "recent");
    ASSERT_TRUE(states[1].cachedResult.has_value());
    EXPECT_EQ(states[1].cachedResult->asSimple()->text, "recent");
    EXPECT_EQ(states[1].lastSuccessfulUpdate, kNow - hours(23));
    EXPECT_FALSE(states[1].lastUpdated.has_value());
    EXPECT_FALSE(states[1].isLoading);

    // A card without an entry keeps its initial state.
    EXPECT_TRUE(states[3].isLoading);
    EXPECT_NE(states[3].result.asError(), nullptr);

    // An empty list restores nothing and prints nothing.
    std::vector<CardState> none;
    testing::internal::CaptureStdout();
    EXPECT_EQ(cache.restoreInto(none, kNow), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}
