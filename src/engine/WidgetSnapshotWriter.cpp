/*
 * Turns card states into the widget snapshot JSON and stores it with coalescing. cardsOf copies
 * each state's id, name, staleness, result and last success time into a Card; build maps each Card
 * through cardDictionary, which adds a top-level summary plus one itemDictionary per item, and
 * putValueKeys adds the keys of that item's value kind. write() keeps only the latest builder and
 * arms a single scheduler task; when it fires, store() calls the builder on the main thread, hands
 * a closure that builds the JSON to setValueBuilder, and asks the widgets to reload. flush() runs
 * a pending store at once instead of waiting.
 */
#include "engine/WidgetSnapshotWriter.h"

#include "model/CardState.h"
#include "model/Json.h"
#include "platform/UserDefaults.h"
#include "platform/WidgetReloader.h"

namespace quillpane {

namespace {

// An absent optional leaves the key out entirely rather than writing null.
void putIfPresent(Json &out, const char *key, const std::optional<std::string> &value)
{
    if (value)
        out[key] = *value;
}

void putIfPresent(Json &out, const char *key, const std::optional<double> &value)
{
    if (value)
        out[key] = *value;
}

// The keys that only some value kinds carry, chosen by the value itself.
void putValueKeys(Json &out, const CardValue &value)
{
    // At most one branch applies; a value of a kind not matched here adds no keys beyond the
    // common ones.
    if (const double *progress = value.getIf<CardValueType::progress>()) {
        out["progressValue"] = *progress;
    } else if (const auto *values = value.getIf<CardValueType::array>()) {
        out["arrayValues"] = *values;
    } else if (const auto *status = value.getIf<CardValueType::status>()) {
        out["statusLevel"] = std::string(rawValue(status->level));
    } else if (const auto *timer = value.getIf<CardValueType::timer>()) {
        out["timerTarget"] = timer->target;
        putIfPresent(out, "timerMode", timer->mode);
    } else if (const auto *gauge = value.getIf<CardValueType::gauge>()) {
        out["gaugeValue"] = gauge->value;
        putIfPresent(out, "gaugeMin", gauge->min);
        putIfPresent(out, "gaugeMax", gauge->max);
        putIfPresent(out, "gaugeUnit", gauge->unit);
    } else if (const auto *rows = value.getIf<CardValueType::list>()) {
        Json list = Json::array();
        for (const ListItemData &row : *rows) {
            // Every row carries "text"; subtitle, icon and color appear only when set.
            Json entry = { { "text", row.text } };
            putIfPresent(entry, "subtitle", row.subtitle);
            putIfPresent(entry, "icon", row.icon);
            putIfPresent(entry, "color", row.color);
            list.push_back(std::move(entry));
        }
        out["listItems"] = std::move(list);
    } else if (const auto *lines = value.getIf<CardValueType::log>()) {
        Json log = Json::array();
        for (const LogEntry &line : *lines) {
            Json entry = { { "message", line.message } };
            putIfPresent(entry, "level", line.level);
            putIfPresent(entry, "timestamp", line.timestamp);
            log.push_back(std::move(entry));
        }
        out["logEntries"] = std::move(log);
    } else if (const auto *group = value.getIf<CardValueType::statusGroup>()) {
        Json services = Json::array();
        for (const StatusGroupItem &service : group->services)
            services.push_back(
                { { "label", service.label }, { "status", std::string(rawValue(service.status)) } });
        out["statusServices"] = std::move(services);
    } else if (const auto *metric = value.getIf<CardValueType::metricDelta>()) {
        // An explicit delta wins; otherwise it is derived. Example: current 12, previous 10, no
        // delta gives deltaValue 2 and deltaPositive true. With neither set, both keys are left
        // out.
        if (metric->delta)
            out["deltaValue"] = *metric->delta;
        else if (metric->previous)
            out["deltaValue"] = metric->current - *metric->previous;
        putIfPresent(out, "deltaPercent", metric->deltaPercent);
        // A delta of zero counts as positive, because the test is >= 0.
        if (metric->delta)
            out["deltaPositive"] = *metric->delta >= 0;
        else if (metric->previous)
            out["deltaPositive"] = metric->current >= *metric->previous;
        if (metric->sparkline)
            out["sparkline"] = *metric->sparkline;
    }
}

Json itemDictionary(const CardData &item)
{
    Json out = Json::object();
    out["title"] = item.title;
    // "value" is the formatted text; the typed data goes into the kind-specific keys added by
    // putValueKeys.
    out["value"] = item.formattedValue();
    out["type"] = std::string(rawValue(item.type));
    putIfPresent(out, "icon", item.icon);
    putIfPresent(out, "emoji", item.emoji);
    putIfPresent(out, "color", item.color);
    putIfPresent(out, "subtitle", item.subtitle);
    putIfPresent(out, "rightLabel", item.rightLabel);
    out["menuBar"] = item.menuBar;
    putIfPresent(out, "menuBarBackground", item.menuBarBackground);
    putValueKeys(out, item.value);
    return out;
}

Json cardDictionary(const WidgetSnapshotWriter::Card &state)
{
    Json out = Json::object();
    out["id"] = state.id.toString();
    out["name"] = state.name;
    out["isStale"] = state.isStale;
    if (const auto *structured = state.result.asStructured()) {
        // Title, value, icon and color at the top level come from the first item only; with no
        // items the card gets just an empty "items" array.
        if (!structured->items.empty()) {
            const CardData &first = structured->items.front();
            out["title"] = first.title;
            out["value"] = first.formattedValue();
            putIfPresent(out, "icon", first.icon);
            putIfPresent(out, "color", first.color);
        }
        Json items = Json::array();
        for (const CardData &item : structured->items)
            items.push_back(itemDictionary(item));
        out["items"] = std::move(items);
    } else if (const auto *simple = state.result.asSimple()) {
        // Simple text is written under both keys.
        out["simpleValue"] = simple->text;
        out["value"] = simple->text;
    } else if (const auto *error = state.result.asError()) {
        out["error"] = error->message;
    }
    if (state.lastSuccessfulUpdate) {
        // Whole seconds and the fraction apart, so the sum keeps every digit a double can.
        const auto whole =
            std::chrono::floor<std::chrono::seconds>(state.lastSuccessfulUpdate->time_since_epoch());
        const std::chrono::duration<double> fraction = state.lastSuccessfulUpdate->time_since_epoch() - whole;
        out["lastUpdated"] = static_cast<double>(whole.count()) + fraction.count();
    }
    return out;
}

} // namespace

WidgetSnapshotWriter::WidgetSnapshotWriter(UserDefaults *appGroup, WidgetReloader &reloader,
                                           Scheduler &scheduler)
    : m_appGroup(appGroup)
    , m_reloader(reloader)
    , m_scheduler(scheduler)
{
}

WidgetSnapshotWriter::~WidgetSnapshotWriter()
{
    // A pending snapshot is dropped, not stored; flush() beforehand is what keeps it.
    if (m_pendingTask)
        m_scheduler.cancel(m_pendingTask);
}

std::vector<WidgetSnapshotWriter::Card> WidgetSnapshotWriter::cardsOf(const std::vector<CardState> &states)
{
    std::vector<Card> cards;
    cards.reserve(states.size());
    for (const CardState &state : states)
        cards.push_back({ state.id, state.config.name, state.isStale, state.result, state.lastSuccessfulUpdate });
    return cards;
}

Json WidgetSnapshotWriter::build(const std::vector<CardState> &states)
{
    return build(cardsOf(states));
}

Json WidgetSnapshotWriter::build(const std::vector<Card> &cards)
{
    Json out = Json::array();
    for (const Card &card : cards)
        out.push_back(cardDictionary(card));
    return out;
}

void WidgetSnapshotWriter::write(Builder build)
{
    // Without an app group, no builder is kept and no task is armed.
    if (!m_appGroup)
        return;
    // Only the latest builder survives; earlier ones pending in this window are discarded.
    m_pending = std::move(build);
    // A new write in an open window does not extend it. Example: writes at 0, 400 and 900 ms
    // produce one store at 1000 ms, using the 900 ms builder.
    if (!m_pendingTask)
        m_pendingTask = m_scheduler.schedule(kWriteDelay, [this] {
            // Cleared before store(), so a write() made during the store arms a fresh window.
            m_pendingTask = 0;
            store();
        });
}

void WidgetSnapshotWriter::flush()
{
    // Nothing pending: only the app group's own flush runs.
    if (m_pendingTask) {
        m_scheduler.cancel(m_pendingTask);
        m_pendingTask = 0;
        store();
    }
    if (m_appGroup)
        m_appGroup->flush();
}

void WidgetSnapshotWriter::store()
{
    // An empty builder stores nothing and reloads nothing.
    if (!m_pending)
        return;
    const Builder take = std::move(m_pending);
    // A moved-from std::function is in an unspecified state, so it is nulled explicitly so that
    // the check above holds for the next store.
    m_pending = nullptr;
    // take() runs here on the main thread and its cards are captured by value; the JSON is built
    // later by whatever runs the builder.
    m_appGroup->setValueBuilder(kWidgetCardDataKey, [cards = take()] { return build(cards); });
    m_reloader.reloadAllTimelines();
}

} // namespace quillpane
