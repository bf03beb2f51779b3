/*
 * Turns card_data row changes from the realtime channel into card pushes and notifications.
 * handleCardDataChange filters a row by workspace and by the matching card's cloud-sync switch. It
 * then reads the payload, either an object or JSON text, and decodes the notification, actions,
 * items and column count with the helpers here. It pushes to the card sink and posts the
 * notification on a later turn. The destructor stops the change stream and timers and disconnects
 * every client still held.
 */
#include "cloud/SupabaseRealtimeManager.h"

#include "engine/CardPushSink.h"
#include "model/ConsoleLog.h"
#include "model/Text.h"
#include "model/records/CardConfig.h"
#include "model/records/PushData.h"
#include "platform/PushNotificationPoster.h"
#include "cloud/realtime/RealtimeChangeStream.h"
#include "cloud/realtime/RealtimeChannel.h"
#include "platform/RunLater.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

namespace quillpane {

namespace {

const char *const kLog = "SupabaseRealtime: ";
// The offending value in a log line: enough to recognise it, never a whole document.
constexpr std::size_t kLoggedValueGraphemes = 120;

// The list under `key` as `read` decodes it; absent when it is missing, no array or fails.
template<typename Read>
auto decodeList(const Json &payload, const char *key, Read read) -> std::optional<decltype(read(payload))>
{
    const auto it = payload.find(key);
    // A key whose value is not an array, such as null, yields absent without calling read.
    if (it == payload.end() || !it->is_array())
        return std::nullopt;
    try {
        return read(*it);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// Integers as they are, other numbers truncated toward zero; a number that is not finite or
// lies outside the 64-bit range has no column count, and neither has any other kind.
std::optional<std::int64_t> columnsOf(const Json &payload)
{
    const auto it = payload.find("columns");
    if (it == payload.end())
        return std::nullopt;
    if (it->is_number_integer() || it->is_number_unsigned())
        return json::toInt64(*it);
    if (!it->is_number_float())
        return std::nullopt;
    // 3.9 becomes 3 and -2.5 becomes -2; 1e19 truncates to a value past the upper bound and yields
    // absent.
    const double truncated = std::trunc(it->get<double>());
    // Infinities and NaN stop at isfinite. The range test uses -2^63 inclusive and 2^63 exclusive,
    // both exact as doubles, so the cast below stays in range.
    if (!std::isfinite(truncated) || !(truncated >= -9223372036854775808.0 && truncated < 9223372036854775808.0))
        return std::nullopt;
    return static_cast<std::int64_t>(truncated);
}

std::string loggedValue(const Json &value)
{
    const std::string text = json::describe(value);
    // The cut falls on a grapheme boundary, so a multi-byte character or emoji sequence is never
    // split; the ellipsis is added only when something was cut.
    const std::string prefix = text::graphemePrefix(text, kLoggedValueGraphemes);
    return prefix.size() < text.size() ? prefix + "…" : prefix;
}

} // namespace

SupabaseRealtimeManager::SupabaseRealtimeManager(CardPushSink &cards, PushNotificationPoster &notifications,
                                                 QObject *parent)
    : SupabaseRealtimeManager(cards, notifications, Connection {}, parent)
{
}

SupabaseRealtimeManager::SupabaseRealtimeManager(CardPushSink &cards, PushNotificationPoster &notifications,
                                                 Connection connection, QObject *parent)
    : RealtimeConnectionControl(parent)
    , m_cards(cards)
    , m_notifications(notifications)
    , m_connection(std::move(connection))
{
}

SupabaseRealtimeManager::~SupabaseRealtimeManager()
{
    if (m_changes)
        m_changes->cancel();
    cancelRefreshTimer();
    if (m_settleTask != 0)
        m_connection.scheduler->cancel(m_settleTask);
    // No later turn to leave on: the sockets close now.
    if (m_client)
        m_client->disconnect();
    // Clients queued by closeLater are disconnected here as well as the current one.
    for (const auto &client : m_closing)
        client->disconnect();
}

void SupabaseRealtimeManager::setCurrentWorkspaceId(std::optional<std::string> workspaceId)
{
    m_currentWorkspaceId = std::move(workspaceId);
}

void SupabaseRealtimeManager::handleCardDataChange(const RealtimeChangeEvent &event)
{
    // Deletions are ignored; only inserts and updates reach a card.
    if (event.type == RealtimeChangeEvent::Type::deletion)
        return;
    const Json &row = event.record;
    if (!row.is_object() || row.empty())
        return;

    // The row is dropped only when its workspace and the current one are both non-empty and
    // differ. A row without a workspace, or a manager with none set, lets the row through.
    if (const auto ws = row.find("workspace_id"); ws != row.end() && ws->is_string()) {
        const std::string &rowWorkspace = ws->get_ref<const std::string &>();
        if (!rowWorkspace.empty() && m_currentWorkspaceId && !m_currentWorkspaceId->empty() &&
            rowWorkspace != *m_currentWorkspaceId)
            return;
    }

    const auto cardIt = row.find("card_id");
    if (cardIt == row.end() || !cardIt->is_string())
        return;
    const std::string cardId = cardIt->get<std::string>();

    // The first config whose push identifier matches decides: if its cloud sync is off, the row is
    // dropped. With no matching config the row goes on, and the sink decides what to do with it.
    for (const CardConfig &config : m_cards.cardConfigs()) {
        const std::string *identifier = config.source.pushIdentifier();
        if (!identifier || *identifier != cardId)
            continue;
        if (!config.cloudSyncEnabled) {
            printLine(std::string(kLog) + "Skipping update for '" + cardId + "' - cloud sync disabled");
            return;
        }
        break;
    }

    const auto payloadIt = row.find("payload");
    if (payloadIt == row.end())
        return;
    printLine(std::string(kLog) + "Received update for card '" + cardId + "'");

    Json parsed;
    const Json *payload = nullptr;
    // The payload may be an object or text holding a JSON object; anything else, including text of
    // an array, drops the row.
    if (payloadIt->is_object()) {
        payload = &*payloadIt;
    } else if (payloadIt->is_string()) {
        std::optional<Json> fromText = json::tryParse(payloadIt->get_ref<const std::string &>());
        if (!fromText || !fromText->is_object())
            return;
        parsed = std::move(*fromText);
        payload = &parsed;
    } else {
        return;
    }

    PushData data;
    data.card = cardId;
    if (const auto ws = row.find("workspace_id"); ws != row.end() && ws->is_string())
        data.workspace_id = ws->get<std::string>();

    // Notification problems are logged but do not stop the push.
    if (const auto n = payload->find("notification"); n == payload->end()) {
        printLine(std::string(kLog) + "ℹ️ No notification field in payload for '" + cardId + "'");
    } else if (!n->is_object()) {
        printLine(std::string(kLog) + "⚠️ Notification for '" + cardId + "' is not an object — type: " +
                  loggedValue(*n));
    } else {
        try {
            data.notification = PushNotification::fromJson(*n, "notification");
        } catch (const std::exception &) {
            printLine(std::string(kLog) + "⚠️ Failed to decode notification for '" + cardId + "'");
        }
    }

    // One bad element leaves the whole list absent. The card's own actions come first: its
    // items share what is left of the card's.
    data.actions = decodeList(*payload, "actions", [](const Json &list) { return CardAction::listFromJson(list, "actions"); });
    // This must follow the actions line, because the item budget is read from data.actions as just
    // decoded.
    data.items = decodeList(*payload, "items", [&data](const Json &list) {
        return PushItem::listFromJson(list, "items", data.actionBudgetForItems());
    });
    data.columns = columnsOf(*payload);

    // Without decodable items nothing is pushed, though the notification below is still posted.
    if (data.items) {
        if (const auto refusal = m_cards.handlePush(data, true))
            printLine(std::string(kLog) + *refusal);
    }

    if (data.notification) {
        printLine(std::string(kLog) + "Sending notification for '" + cardId + "' — \"" + data.notification->title +
                  "\"");
        // The notification is copied into the task, so it outlives this call's PushData.
        runLater(this, [this, notification = *data.notification] { m_notifications.post(notification); });
    }
}

} // namespace quillpane
