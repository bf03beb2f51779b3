/*
 * Runs one SingleFileWatcher per file card and turns each delivery into a card result.
 * startWatching tags each watcher with a fresh serial. The watcher's callback posts to the event
 * queue, where a delivery is handled only if the card's current watch still has that serial.
 * handleWatchResult updates the card's FileWatcherState and sends errors to the sink.
 * handleFileChange picks a parser by the configured mode and hands its result and actions to the
 * sink. The static parsers depend only on the bytes and the configuration.
 */
#include "sources/FileWatchManager.h"

#include "model/CardDataResponse.h"
#include "model/Clock.h"
#include "model/DecodeFailureText.h"
#include "model/Json.h"
#include "model/Text.h"
#include "model/records/PushData.h"
#include "platform/RunLater.h"
#include "sources/JSONPathError.h"
#include "sources/JSONPathEvaluator.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace quillpane {

namespace {

// Shared error text for the raw and markdown modes when the bytes are not valid UTF-8.
constexpr const char *kNotText = "Cannot decode file as text";

// A failure that needs the file chosen again shows as an authentication error; every other failure
// shows as a parse error.
CardErrorType errorTypeFor(bool needsReauthorization)
{
    return needsReauthorization ? CardErrorType::authenticationError : CardErrorType::parseError;
}

// Each call gives the item a new random id, so parsing the same file twice yields items with
// different ids.
CardData itemWithValue(const CardConfig &config, CardValue value)
{
    CardData item;
    item.id = Uuid::random().toString();
    item.title = config.name;
    item.setValue(std::move(value));
    return item;
}

std::string toUtf8(const icu::UnicodeString &text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Collects lines of the form "- [ ] text" or "- [x] text", with leading blanks allowed and x or X
// as the mark. MULTILINE makes ^ and $ match at every line. A compile or matcher failure gives an
// empty list, and a failed group stops the scan with the items found so far. Example: "- [X] buy\n
// - [ ] call" gives "buy" checked, then "call" unchecked.
std::vector<ChecklistItem> checklistItems(const std::string &text)
{
    static const icu::UnicodeString pattern =
        icu::UnicodeString::fromUTF8("^\\s*-\\s*\\[([ xX])\\]\\s*(.+)$");
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError {};
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(pattern, UREGEX_MULTILINE, parseError, status));
    if (U_FAILURE(status) || !compiled)
        return {};
    const icu::UnicodeString input =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(input, status));
    if (U_FAILURE(status) || !matcher)
        return {};
    std::vector<ChecklistItem> items;
    while (matcher->find(status) && U_SUCCESS(status)) {
        const icu::UnicodeString mark = matcher->group(1, status);
        const icu::UnicodeString body = matcher->group(2, status);
        if (U_FAILURE(status))
            break;
        items.push_back(
            ChecklistItem { std::string(text::trimBlanks(toUtf8(body))),
                            mark == icu::UnicodeString(u"x") || mark == icu::UnicodeString(u"X") });
    }
    return items;
}

// Renders a string as is and a number in its shortest form. Anything else is taken to be a number
// list, e.g. "[1, 2.5]".
std::string describe(const JSONPathResult &result)
{
    if (const auto *text = std::get_if<std::string>(&result.value))
        return *text;
    if (const auto *number = std::get_if<double>(&result.value))
        return text::shortestDouble(*number);
    std::string out = "[";
    const auto &numbers = std::get<std::vector<double>>(result.value);
    for (std::size_t i = 0; i < numbers.size(); ++i)
        out += (i ? ", " : "") + text::shortestDouble(numbers[i]);
    return out + "]";
}

} // namespace

FileWatchManager::FileWatchManager(FileWatchResultSink &sink, const Clock &clock,
                                   SingleFileWatcher::Timing timing, QObject *parent)
    : QObject(parent)
    , m_sink(sink)
    , m_clock(clock)
    , m_timing(timing)
{
}

FileWatchManager::~FileWatchManager() = default;

void FileWatchManager::startWatching(const Uuid &cardId, const CardConfig &config)
{
    // Cards that are not pull(file) or have no path return here, and any existing watch of the
    // card is left in place.
    if (!config.source.isPull(PullMode::file) || !config.fileWatchPath)
        return;
    stopWatching(cardId);

    // The queued callback compares this serial with the one stored in m_watchers. Example: a
    // restart gives the new watch serial 4, so a delivery still queued from serial 3 is dropped.
    const std::uint64_t serial = m_nextSerial++;
    auto watcher =
        std::make_unique<SingleFileWatcher>(*config.fileWatchPath, config.fileWatchBookmarkData, m_timing);
    // config is captured by value, so every delivery of this watch is parsed with the
    // configuration it started with.
    watcher->onFileChanged = [this, cardId, config, serial](const FileWatchResult &result) {
        // Handled from the event queue; a delivery of a watch that has since been stopped or
        // replaced is dropped, so a removed card gets no result and an old configuration
        // never overwrites the new one's.
        runLater(this, [this, cardId, config, serial, result] {
            const auto it = m_watchers.find(cardId);
            if (it == m_watchers.end() || it->second.serial != serial)
                return;
            handleWatchResult(cardId, result, config);
        });
    };

    // A failed start records the error in the card's state and in the sink but stores no watcher.
    // As a result, hasWatcher is false and reloadFile does nothing for the card.
    try {
        watcher->start();
    } catch (const FileWatchError &error) {
        recordFailure(cardId, error.message(), error.needsReauthorization());
        return;
    } catch (const std::exception &error) {
        recordFailure(cardId, error.what(), false);
        return;
    }
    // Deliveries are posted to the event queue, so anything start() produced is handled after this
    // entry exists and passes the serial check.
    m_watchers[cardId] = Watch { std::move(watcher), serial };
    m_watcherStates[cardId] = FileWatcherState { true, std::nullopt, std::nullopt, false };
    emit watcherStatesChanged();
}

// Marks the card as not watching, notifies listeners, and sends the same message to the sink as an
// error result.
void FileWatchManager::recordFailure(const Uuid &cardId, const std::string &message,
                                     bool needsReauthorization)
{
    m_watcherStates[cardId] = FileWatcherState { false, message, std::nullopt, needsReauthorization };
    emit watcherStatesChanged();
    m_sink.updateState(cardId, CardFetchResult::error(message, errorTypeFor(needsReauthorization)));
}

// Erasing the entry also makes any delivery of this watch that is still queued fail the lookup and
// be dropped. The signal fires only when the card had a state.
void FileWatchManager::stopWatching(const Uuid &cardId)
{
    const auto it = m_watchers.find(cardId);
    if (it != m_watchers.end()) {
        it->second.watcher->stop();
        m_watchers.erase(it);
    }
    if (m_watcherStates.erase(cardId))
        emit watcherStatesChanged();
}

// Clears the remembered modification time before checking, so the check reads the file even when
// it is unchanged.
void FileWatchManager::reloadFile(const Uuid &cardId)
{
    const auto it = m_watchers.find(cardId);
    if (it == m_watchers.end())
        return;
    it->second.watcher->clearLastModifiedTime();
    it->second.watcher->checkForChanges();
}

// Bytes are parsed first. The state then gets the clock's time and loses its last error, even when
// parsing produced an error result. An error delivery keeps lastUpdate, sets lastError and the
// reauthorization flag, and reaches the sink as an error result. A card without a state entry
// still gets its result in the sink.
void FileWatchManager::handleWatchResult(const Uuid &cardId, const FileWatchResult &result,
                                         const CardConfig &config)
{
    if (const auto *bytes = std::get_if<std::string>(&result)) {
        handleFileChange(cardId, *bytes, config);
        const auto it = m_watcherStates.find(cardId);
        if (it != m_watcherStates.end()) {
            it->second.lastUpdate = m_clock.now();
            it->second.lastError.reset();
            emit watcherStatesChanged();
        }
        return;
    }
    const auto &error = std::get<FileWatchError>(result);
    const auto it = m_watcherStates.find(cardId);
    if (it != m_watcherStates.end()) {
        it->second.lastError = error.message();
        it->second.needsReauthorization = error.needsReauthorization();
        emit watcherStatesChanged();
    }
    m_sink.updateState(cardId,
                       CardFetchResult::error(error.message(), errorTypeFor(error.needsReauthorization())));
}

void FileWatchManager::handleFileChange(const Uuid &cardId, const std::string &bytes,
                                        const CardConfig &config)
{
    // Cards that are not pull(file) or have no parsing mode produce nothing. For items mode, the
    // parsed actions go along; absent actions leave the card's earlier ones.
    if (!config.source.isPull(PullMode::file) || !config.fileWatchParsingMode)
        return;
    Parsed parsed;
    switch (*config.fileWatchParsingMode) {
    case FileWatchParsingMode::raw:
        parsed = parseRaw(bytes, config);
        break;
    case FileWatchParsingMode::jsonPath:
        if (!config.fileWatchJsonPath || config.fileWatchJsonPath->empty()) {
            m_sink.updateState(cardId,
                               CardFetchResult::error("JSONPath not configured", CardErrorType::parseError));
            return;
        }
        parsed = parseJSONPath(bytes, *config.fileWatchJsonPath, config);
        break;
    case FileWatchParsingMode::items:
        parsed = parseItems(bytes, config);
        break;
    case FileWatchParsingMode::markdown:
        parsed = parseMarkdown(bytes, config);
        break;
    }
    m_sink.updateStateWithActions(cardId, parsed.result, parsed.actions);
}

// Trims the text, then keeps at most fileWatchLineLimit lines counted by '\n'; a limit that is
// absent or below 1 keeps everything. Example: limit 2 with "a\nb\nc" cuts at the second newline,
// giving "a\nb\n...". Text with exactly limit lines is kept whole, without the marker.
FileWatchManager::Parsed FileWatchManager::parseRaw(const std::string &bytes, const CardConfig &config)
{
    if (!text::isValidUtf8(bytes))
        return { CardFetchResult::error(kNotText, CardErrorType::parseError), std::nullopt };
    std::string content = text::trimmed(bytes);
    if (config.fileWatchLineLimit && *config.fileWatchLineLimit >= 1) {
        const auto limit = static_cast<std::size_t>(*config.fileWatchLineLimit);
        std::size_t lines = 1;
        std::size_t cut = std::string::npos;
        for (std::size_t i = 0; i < content.size(); ++i) {
            if (content[i] != '\n')
                continue;
            if (lines == limit) {
                cut = i;
                break;
            }
            ++lines;
        }
        if (cut != std::string::npos)
            content = content.substr(0, cut) + "\n...";
    }
    return { CardFetchResult::simple(std::move(content)), std::nullopt };
}

// A "number" or "array" type becomes a numeric value, falling back to 0 or an empty list if the
// variant holds another alternative. Any other type becomes text. JSONPath errors keep their own
// description, and other exceptions get a "JSONPath error: " prefix.
FileWatchManager::Parsed FileWatchManager::parseJSONPath(const std::string &bytes, const std::string &path,
                                                         const CardConfig &config)
{
    try {
        const JSONPathResult result = evaluateJSONPath(bytes, path);
        CardValue value;
        if (result.type == "number") {
            const auto *number = std::get_if<double>(&result.value);
            value = CardValue::number(number ? *number : 0);
        } else if (result.type == "array") {
            const auto *numbers = std::get_if<std::vector<double>>(&result.value);
            value = CardValue::array(numbers ? *numbers : std::vector<double> {});
        } else {
            value = CardValue::text(describe(result));
        }
        return { CardFetchResult::structured({ itemWithValue(config, std::move(value)) }, 1), std::nullopt };
    } catch (const JSONPathError &error) {
        return { CardFetchResult::error(error.errorDescription(), CardErrorType::jsonPathError),
                 std::nullopt };
    } catch (const std::exception &error) {
        return { CardFetchResult::error(std::string("JSONPath error: ") + error.what(),
                                        CardErrorType::jsonPathError),
                 std::nullopt };
    }
}

// The JSON is parsed once and then read first as a CardDataResponse, and if that does not decode,
// as PushData. A syntax error is reported before either form is tried.
FileWatchManager::Parsed FileWatchManager::parseItems(const std::string &bytes, const CardConfig &config)
{
    // A failure names its place as a push's answer does ("items[0].type: ...").
    const auto invalid = [](const DecodeError &error) -> Parsed {
        return { CardFetchResult::error("Invalid items format: " + decodeFailureText(error),
                                        CardErrorType::parseError),
                 std::nullopt };
    };
    std::optional<Json> document;
    try {
        document = json::parse(bytes);
    } catch (const DecodeError &error) {
        return invalid(error);
    }
    try {
        CardDataResponse response = CardDataResponse::fromJson(*document);
        // Columns default to 1 and are clamped to 1..4; e.g. 7 becomes 4 and 0 becomes 1.
        const std::int64_t columns = std::clamp<std::int64_t>(response.columns.value_or(1), 1, 4);
        return { CardFetchResult::structured(std::move(response.items), columns),
                 std::move(response.actions) };
    } catch (const DecodeError &) {
    }
    try {
        PushData push = PushData::fromJson(*document);
        auto items = push.toCardItems(config.defaultMenuBar, config.defaultMenuBarBackground,
                                      config.defaultMenuBarTextColor);
        // Without explicit columns, the item count capped at 3 is used: 2 items give 2, 5 give 3,
        // and no items give 0.
        const std::int64_t columns =
            push.columns.value_or(std::min<std::int64_t>(static_cast<std::int64_t>(items.size()), 3));
        return { CardFetchResult::structured(std::move(items), columns), std::move(push.actions) };
    } catch (const DecodeError &error) {
        // Neither form reads: the push form's reason, the one pushes are answered with.
        return invalid(error);
    }
}

// All task lines become one checklist item with the card's default menu bar and background. A file
// without task lines gives an empty checklist, not an error.
FileWatchManager::Parsed FileWatchManager::parseMarkdown(const std::string &bytes, const CardConfig &config)
{
    if (!text::isValidUtf8(bytes))
        return { CardFetchResult::error(kNotText, CardErrorType::parseError), std::nullopt };
    CardData item = itemWithValue(config, CardValue::checklist(checklistItems(bytes)));
    item.icon = "checklist";
    item.menuBar = config.defaultMenuBar;
    item.menuBarBackground = config.defaultMenuBarBackground;
    return { CardFetchResult::structured({ std::move(item) }, 1), std::nullopt };
}

} // namespace quillpane
