#pragma once

#include "engine/CachedCardState.h"
#include "model/JsonPieces.h"
#include "model/PushBounds.h"
#include "model/Uuid.h"
#include "platform/AtomicFile.h"
#include "platform/FileWriteWorker.h"
#include "platform/Scheduler.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace quillpane {

struct CardState;

// The last successful result of every card, kept in "state_cache.json" under Application
// Support so cards show their last data at once after a restart. Saves are coalesced: the
// first change arms a one-second window and everything changed within it is written once at
// its end, so a stream of changes is written once a second and a crash loses at most that
// second. The file is encoded and written on the cache's own writer thread; the entries live
// on the main thread.
class CardStateCache
{
public:
    // Replaces the file at `path` whole with what `pieces` hands over, or reports why not in
    // *error. Runs on the writer thread.
    using WriteFile = std::function<bool(const QString &path, const AtomicFile::Pieces &pieces, QString *error)>;

    static constexpr std::chrono::milliseconds kSaveDelay { 1000 };
    // A restored result at least this old is shown as stale.
    static constexpr std::chrono::seconds kStaleAge { 86400 };
    // A larger file is not read. What cards may keep in all is written in far less, even with
    // every character escaped.
    static constexpr std::size_t kMaxFileBytes = 8 * pushbounds::kMaxAllCardsBytes;

    // <Application Support>/state_cache.json.
    static QString defaultFilePath();

    // Creates the file's folder when missing (a failure is ignored here and shows at the
    // first save); does not read the file. `writeFile` defaults to an atomic owner-only write.
    explicit CardStateCache(Scheduler &scheduler, QString filePath = defaultFilePath(), WriteFile writeFile = {});
    // Drops a pending save (call flush() first to keep it) and waits for a write under way.
    ~CardStateCache();
    CardStateCache(const CardStateCache &) = delete;
    CardStateCache &operator=(const CardStateCache &) = delete;

    const QString &filePath() const { return m_filePath; }

    // Replaces the entries with the file's. A missing file gives no entries, silently; an
    // unreadable one (or one larger than kMaxFileBytes) is reported and gives no entries (the
    // next save replaces it). Members whose name is not a card UUID, or whose result is not a
    // success, are dropped, and so are those past what one card, or all cards, may keep.
    void load();
    // One save at the end of the window the first unsaved change opened (kSaveDelay).
    void scheduleSave();
    // Writes every entry now, atomically, and returns when it is done; a failure is reported
    // and the entries stay.
    void save();
    // Runs a pending save at once (at quit) and waits until it is on disk. A save still being
    // written from older entries is given up: the file would be written twice over.
    void flush();
    bool hasPendingSave() const { return m_pendingSave != 0; }

    // nullptr when the card has no entry.
    const CachedCardState *entry(const Uuid &id) const;
    void setEntry(const Uuid &id, CachedCardState entry);
    void removeEntry(const Uuid &id);
    const std::map<Uuid, CachedCardState> &entries() const { return m_entries; }

    static bool isStale(const CachedCardState &entry, std::chrono::system_clock::time_point now);

    // Puts each cached result into the state of its card: as result and cached result,
    // lastSuccessfulUpdate from the entry's time, stale by age, not loading. lastUpdated is
    // left alone. `admit`, when given, is asked first and may keep a state as it is. Returns
    // how many states were restored.
    using Admit = std::function<bool(const CardState &state, const CardFetchResult &cached)>;
    int restoreInto(std::vector<CardState> &states, std::chrono::system_clock::time_point now,
                    const Admit &admit = {}) const;

    // The file's text: pretty-printed JSON, one member per entry. Any thread.
    static QByteArray encode(const std::map<Uuid, CachedCardState> &entries);
    // The same, handed to `put` in pieces: no more than one entry is held as text at a time.
    // False when `put` stopped it.
    static bool encode(const std::map<Uuid, CachedCardState> &entries, const json::TextSink &put);

private:
    // Hands a copy of the entries to the writer thread.
    void saveInBackground();
    static std::map<Uuid, CachedCardState> keepWithinBounds(std::map<Uuid, CachedCardState> entries);

    Scheduler &m_scheduler;
    QString m_filePath;
    WriteFile m_writeFile;
    std::map<Uuid, CachedCardState> m_entries;
    Scheduler::TaskId m_pendingSave = 0;
    // Last: its thread ends, after the writes still waiting, before the rest goes.
    FileWriteWorker m_writer;
};

} // namespace quillpane
