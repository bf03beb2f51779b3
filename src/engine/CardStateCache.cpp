/*
 * Holds the last successful result of each card in memory and in a JSON file. load reads the file
 * in one bounded read, decodes every member, keeps only successes named by a card UUID, then trims
 * the set to what cards may keep. setEntry and removeEntry change the map on the main thread, and
 * scheduleSave arms a single scheduler task. When that task fires, or when flush runs it early, a
 * copy of the map goes to m_writer, which streams it through encode into m_writeFile. restoreInto
 * copies the entries into card states.
 */
#include "engine/CardStateCache.h"

#include "model/ConsoleLog.h"
#include "model/CardState.h"
#include "model/Json.h"
#include "model/KeptBytes.h"
#include "model/PushBounds.h"
#include "platform/AppPaths.h"
#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <exception>

namespace quillpane {

QString CardStateCache::defaultFilePath()
{
    return AppPaths::applicationSupport() + QStringLiteral("/state_cache.json");
}

CardStateCache::CardStateCache(Scheduler &scheduler, QString filePath, WriteFile writeFile)
    : m_scheduler(scheduler)
    , m_filePath(std::move(filePath))
    , m_writeFile(writeFile ? std::move(writeFile)
                            : WriteFile([](const QString &path, const AtomicFile::Pieces &pieces, QString *error) {
                                  return AtomicFile::write(path, pieces, error);
                              }))
{
    AppPaths::ensureDir(QFileInfo(m_filePath).absolutePath());
}

CardStateCache::~CardStateCache()
{
    if (m_pendingSave)
        m_scheduler.cancel(m_pendingSave);
}

void CardStateCache::load()
{
    // A missing file is the normal first start: no message, just no entries.
    if (!QFileInfo::exists(m_filePath)) {
        m_entries.clear();
        return;
    }
    // Each failure clears the entries, so a file that is partly read restores nothing. fail
    // returns void, so each check can end with `return fail(...)`.
    const auto fail = [this](const std::string &why) {
        printLine("CardStateCache: Failed to load cache: " + why);
        m_entries.clear();
    };
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString().toStdString());
    if (file.size() > static_cast<qint64>(kMaxFileBytes))
        return fail("the file is larger than " + std::to_string(kMaxFileBytes / (1024 * 1024)) + " MiB");
    // Reading one byte past the limit lets the check below catch a file that grew after its size
    // was taken. With a limit of N, a file grown to N+5 yields N+1 bytes and fails.
    const QByteArray bytes = file.read(static_cast<qint64>(kMaxFileBytes) + 1);
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString().toStdString());
    if (bytes.size() > static_cast<qsizetype>(kMaxFileBytes)) // grown since its size was read
        return fail("the file is larger than " + std::to_string(kMaxFileBytes / (1024 * 1024)) + " MiB");

    std::map<Uuid, CachedCardState> loaded;
    try {
        // Any exception from parsing or decoding a member reaches the catch below and drops the
        // whole file.
        const Json document = json::parse(std::string_view(bytes.constData(), bytes.size()));
        json::requireObject(document, {});
        for (const auto &[name, value] : document.items()) {
            // Every member must decode, as the file is read as a whole.
            CachedCardState entry = CachedCardState::fromJson(value, name);
            // fromJson already ran above, so a member that does not decode fails the load even
            // when its name is not a UUID.
            const auto id = Uuid::parse(name);
            // Only successes are cached; anything else came from outside and is dropped
            // so a restored state never carries a failure as its cached result.
            if (id && entry.result.isSuccessful())
                loaded.insert_or_assign(*id, std::move(entry));
        }
    } catch (const std::exception &e) {
        return fail(e.what());
    }
    // Bounds are applied only once every member has decoded. Which entries are dropped follows the
    // map's Uuid order.
    m_entries = keepWithinBounds(std::move(loaded));
    printRoutineLine("CardStateCache: Loaded " + std::to_string(m_entries.size()) + " cached states");
}

void CardStateCache::scheduleSave()
{
    if (m_pendingSave)
        return; // the window already open takes this change too
    m_pendingSave = m_scheduler.schedule(kSaveDelay, [this] {
        // Cleared before the save starts, so a change made while the copy is written opens a new
        // window.
        m_pendingSave = 0;
        saveInBackground();
    });
}

QByteArray CardStateCache::encode(const std::map<Uuid, CachedCardState> &entries)
{
    QByteArray text;
    // The sink never refuses a piece, so the bool result is ignored.
    encode(entries, [&text](std::string_view piece) {
        text.append(piece.data(), static_cast<qsizetype>(piece.size()));
        return true;
    });
    return text;
}

bool CardStateCache::encode(const std::map<Uuid, CachedCardState> &entries, const json::TextSink &put)
{
    // Entry by entry, each written as the member it is in the whole; no more than one entry is
    // ever held in its JSON form.
    bool first = true;
    for (const auto &[id, entry] : entries) {
        // Two entries give `{\n  "A": …,\n  "B": …\n}`. The first member opens the object and each
        // later one is preceded by a comma.
        const std::string name = (first ? "{\n  \"" : ",\n  \"") + id.toString() + "\": ";
        first = false;
        if (!put(name) || !json::writePretty(entry.toJson(), put, 2, 1))
            return false;
    }
    // With no entries, first is still true and the text is "{}".
    return put(first ? "{}" : "\n}");
}

void CardStateCache::saveInBackground()
{
    // The entries share their results with the card states: handing them over copies no item.
    m_writer.submit([entries = m_entries, path = m_filePath, writeFile = m_writeFile, writer = &m_writer] {
        // Written as it is encoded, so that the file's whole text is never held at once.
        std::string failure;
        bool stopped = false;
        QString error;
        const bool written = writeFile(
            path,
            [&](const AtomicFile::Put &put) {
                try {
                    return encode(entries, [&](std::string_view piece) {
                        // Checked before every piece. Once a newer save asks this one to stop,
                        // encode returns false and nothing more is handed to put.
                        stopped = writer->stopRequested();
                        return !stopped && put(piece);
                    });
                } catch (const std::exception &e) {
                    // An exception from encoding an entry must not escape the writer thread. It is
                    // kept and reported after writeFile returns.
                    failure = e.what();
                    return false;
                }
            },
            &error);
        // Tested first, so a stopped write is never reported as a failure.
        if (stopped)
            return; // a newer save follows at once
        if (!failure.empty()) {
            printLine("CardStateCache: Failed to save cache: " + failure);
            return;
        }
        if (!written) {
            printLine("CardStateCache: Failed to save cache: " + error.toStdString());
            return;
        }
        printRoutineLine("CardStateCache: Saved " + std::to_string(entries.size()) + " states to disk");
    });
}

void CardStateCache::save()
{
    // Waits for this write, but leaves any scheduled save armed, so that save still runs when its
    // window ends.
    saveInBackground();
    m_writer.wait();
}

void CardStateCache::flush()
{
    // Only a save still waiting in its window is started early. With none pending, only the writes
    // already submitted are finished.
    if (m_pendingSave) {
        m_scheduler.cancel(m_pendingSave);
        m_pendingSave = 0;
        saveInBackground();
    }
    m_writer.finishNewest();
}

std::map<Uuid, CachedCardState> CardStateCache::keepWithinBounds(std::map<Uuid, CachedCardState> entries)
{
    // The file comes from outside: what it restores is held to what cards may keep, one card
    // and all together, as a push would be.
    std::size_t total = 0;
    std::size_t dropped = 0;
    // Kept in map order. An entry over the per-card limit is dropped without counting toward the
    // total. A later, smaller entry can still fit after a larger one was dropped: with an
    // all-cards limit of 100, entries of 60, 50 and 30 keep 60, drop 50 (110), and keep 30 (90).
    for (auto it = entries.begin(); it != entries.end();) {
        const std::size_t bytes = pushbounds::keptBytes(it->second.result);
        if (bytes > pushbounds::kMaxCardBytes || total + bytes > pushbounds::kMaxAllCardsBytes) {
            it = entries.erase(it);
            ++dropped;
        } else {
            total += bytes;
            ++it;
        }
    }
    if (dropped > 0)
        printLine("CardStateCache: Dropped " + std::to_string(dropped) +
                  " cached states that keep more than cards may keep");
    return entries;
}

const CachedCardState *CardStateCache::entry(const Uuid &id) const
{
    const auto it = m_entries.find(id);
    return it == m_entries.end() ? nullptr : &it->second;
}

void CardStateCache::setEntry(const Uuid &id, CachedCardState entry)
{
    m_entries.insert_or_assign(id, std::move(entry));
}

void CardStateCache::removeEntry(const Uuid &id)
{
    m_entries.erase(id);
}

bool CardStateCache::isStale(const CachedCardState &entry, std::chrono::system_clock::time_point now)
{
    // An entry exactly kStaleAge old counts as stale. A timestamp in the future gives a negative
    // age and is not stale.
    return now - entry.timestamp >= kStaleAge;
}

int CardStateCache::restoreInto(std::vector<CardState> &states, std::chrono::system_clock::time_point now,
                                const Admit &admit) const
{
    int restored = 0;
    for (CardState &state : states) {
        const CachedCardState *cached = entry(state.id);
        // A state with no entry, or one admit refuses, is left exactly as it was.
        if (!cached || (admit && !admit(state, cached->result)))
            continue;
        state.result = cached->result;
        state.cachedResult = cached->result;
        state.lastSuccessfulUpdate = cached->timestamp;
        state.isStale = isStale(*cached, now);
        state.isLoading = false;
        ++restored;
        printRoutineLine("CardManager: Restored cached state for card " + state.id.toString() +
                  ", stale: " + (state.isStale ? "true" : "false"));
    }
    return restored;
}

} // namespace quillpane
