#pragma once

#include "model/CardFetchResult.h"
#include "model/Uuid.h"
#include "model/records/CardAction.h"
#include "model/records/CardConfig.h"
#include "sources/SingleFileWatcher.h"

#include <QObject>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

class Clock;

// Where the results of watched files are recorded. The card engine implements it with its
// updateState / updateStateWithActions; tests record the calls.
class FileWatchResultSink
{
public:
    virtual ~FileWatchResultSink() = default;
    virtual void updateState(const Uuid &cardId, const CardFetchResult &result) = 0;
    // `actions` absent leaves the card's earlier actions as they are.
    virtual void updateStateWithActions(const Uuid &cardId, const CardFetchResult &result,
                                        const std::optional<std::vector<CardAction>> &actions) = 0;
};

struct FileWatcherState
{
    bool isWatching = false;
    std::optional<std::string> lastError;
    std::optional<std::chrono::system_clock::time_point> lastUpdate; // the last good delivery
    bool needsReauthorization = false;

    bool operator==(const FileWatcherState &) const = default;
};

// Keeps one SingleFileWatcher per file card and turns every delivery into the card's result
// by the card's parsing mode ("raw", "jsonPath", "items", "markdown"). Each watch parses with
// the configuration it was started with; the card engine restarts the watch when a card
// changes. Lives on the main thread; deliveries are handled from the event queue, in order,
// after the call that caused them has returned.
class FileWatchManager : public QObject
{
    Q_OBJECT

public:
    // `sink` and `clock` are borrowed and must outlive the manager.
    FileWatchManager(FileWatchResultSink &sink, const Clock &clock, SingleFileWatcher::Timing timing = {},
                     QObject *parent = nullptr);
    ~FileWatchManager() override;

    // Starts or restarts the watch of a pull(file) card with a path; other cards are ignored.
    void startWatching(const Uuid &cardId, const CardConfig &config);
    // Ends the watch and forgets the card's state.
    void stopWatching(const Uuid &cardId);
    // Re-reads the watched file even when it has not changed; nothing for a card without a
    // watcher.
    void reloadFile(const Uuid &cardId);

    void handleWatchResult(const Uuid &cardId, const FileWatchResult &result, const CardConfig &config);
    void handleFileChange(const Uuid &cardId, const std::string &bytes, const CardConfig &config);

    const std::map<Uuid, FileWatcherState> &watcherStates() const { return m_watcherStates; }
    bool hasWatcher(const Uuid &cardId) const { return m_watchers.count(cardId) != 0; }

    // The parsing of one mode, as the card shows it: the result and, for "items", the file's
    // actions. A missing JSONPath is handled before parsing.
    struct Parsed
    {
        CardFetchResult result;
        std::optional<std::vector<CardAction>> actions;
    };
    static Parsed parseRaw(const std::string &bytes, const CardConfig &config);
    static Parsed parseJSONPath(const std::string &bytes, const std::string &path, const CardConfig &config);
    static Parsed parseItems(const std::string &bytes, const CardConfig &config);
    static Parsed parseMarkdown(const std::string &bytes, const CardConfig &config);

signals:
    void watcherStatesChanged();

private:
    struct Watch
    {
        std::unique_ptr<SingleFileWatcher> watcher;
        std::uint64_t serial = 0;
    };

    void recordFailure(const Uuid &cardId, const std::string &message, bool needsReauthorization);

    FileWatchResultSink &m_sink;
    const Clock &m_clock;
    const SingleFileWatcher::Timing m_timing;
    std::map<Uuid, FileWatcherState> m_watcherStates;
    std::map<Uuid, Watch> m_watchers;
    std::uint64_t m_nextSerial = 1;
};

} // namespace quillpane
