#include "engine/CardStateCache.h"

#include "model/ConsoleLog.h"
#include "model/CardState.h"
#include "model/Json.h"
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
    , m_writeFile(writeFile ? std::move(writeFile) : WriteFile([](const QString &path, const QByteArray &bytes, QString *error) {
        return AtomicFile::write(path, bytes, error);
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
    if (!QFileInfo::exists(m_filePath)) {
        m_entries.clear();
        return;
    }
    const auto fail = [this](const std::string &why) {
        printLine("CardStateCache: Failed to load cache: " + why);
        m_entries.clear();
    };
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString().toStdString());

    std::map<Uuid, CachedCardState> loaded;
    try {
        const Json document = json::parse(std::string_view(bytes.constData(), bytes.size()));
        json::requireObject(document, {});
        for (const auto &[name, value] : document.items()) {
            // Every member must decode, as the file is read as a whole.
            CachedCardState entry = CachedCardState::fromJson(value, name);
            const auto id = Uuid::parse(name);
            // Only successes are cached; anything else came from outside and is dropped
            // so a restored state never carries a failure as its cached result.
            if (id && entry.result.isSuccessful())
                loaded.insert_or_assign(*id, std::move(entry));
        }
    } catch (const std::exception &e) {
        return fail(e.what());
    }
    m_entries = std::move(loaded);
    printRoutineLine("CardStateCache: Loaded " + std::to_string(m_entries.size()) + " cached states");
}

void CardStateCache::scheduleSave()
{
    if (m_pendingSave)
        return; // the window already open takes this change too
    m_pendingSave = m_scheduler.schedule(kSaveDelay, [this] {
        m_pendingSave = 0;
        saveInBackground();
    });
}

void CardStateCache::saveInBackground()
{
    m_writer.submit([entries = m_entries, path = m_filePath, writeFile = m_writeFile] {
        QByteArray bytes;
        try {
            Json document = Json::object();
            for (const auto &[id, entry] : entries)
                document[id.toString()] = entry.toJson();
            bytes = QByteArray::fromStdString(json::dumpPretty(document));
        } catch (const std::exception &e) {
            printLine(std::string("CardStateCache: Failed to save cache: ") + e.what());
            return;
        }
        QString error;
        if (!writeFile(path, bytes, &error)) {
            printLine("CardStateCache: Failed to save cache: " + error.toStdString());
            return;
        }
        printRoutineLine("CardStateCache: Saved " + std::to_string(entries.size()) + " states to disk");
    });
}

void CardStateCache::save()
{
    saveInBackground();
    m_writer.wait();
}

void CardStateCache::flush()
{
    if (m_pendingSave) {
        m_scheduler.cancel(m_pendingSave);
        m_pendingSave = 0;
        saveInBackground();
    }
    m_writer.wait();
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
    return now - entry.timestamp >= kStaleAge;
}

int CardStateCache::restoreInto(std::vector<CardState> &states,
                                std::chrono::system_clock::time_point now) const
{
    int restored = 0;
    for (CardState &state : states) {
        const CachedCardState *cached = entry(state.id);
        if (!cached)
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
