/*
 * Turns remote notification payloads into card pushes and keeps the device token. Payloads enter
 * at handleRemoteNotification, which dispatches on "type" to applyMetricUpdate, either directly or
 * through handleAlert. The anonymous helpers each read a single key, giving absent for a missing
 * or mistyped value, and the assembled data goes to the card sink. The device token arrives
 * through registrar callbacks into handleDeviceToken, is cached in memory and written to the
 * secret store. deviceToken() reads the store only once, on first use.
 */
#include "cloud/RemotePushManager.h"

#include "engine/CardPushSink.h"
#include "engine/SettingsKeys.h"
#include "model/ConsoleLog.h"
#include "model/records/PushData.h"
#include "platform/RemotePushRegistrar.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"

#include <QByteArray>
#include <QPointer>

#include <exception>

namespace quillpane {

namespace {

const char *const kLog = "RemotePush: ";

// A key whose value has another kind counts as absent.
const Json *member(const Json &userInfo, const char *key)
{
    // Any payload that is not an object, null included, has no members at all.
    if (!userInfo.is_object())
        return nullptr;
    const auto it = userInfo.find(key);
    return it == userInfo.end() ? nullptr : &*it;
}

std::optional<std::string> textMember(const Json &userInfo, const char *key)
{
    const Json *v = member(userInfo, key);
    if (!v || !v->is_string())
        return std::nullopt;
    return v->get<std::string>();
}

// Text holding a JSON array, or the array itself; decoded as a whole, so one bad item
// leaves every item out. Failures are silent: the update goes on with the other keys. The
// items share the actions one card may keep (the notification has none of its own).
std::optional<std::vector<PushItem>> itemsOf(const Json &userInfo)
{
    const Json *v = member(userInfo, "items");
    if (!v)
        return std::nullopt;
    const auto decode = [](const Json &array) -> std::optional<std::vector<PushItem>> {
        try {
            return PushItem::listFromJson(array, "items", CardAction::kMaxPerCard);
        } catch (const std::exception &) {
            return std::nullopt;
        }
    };
    if (v->is_string()) {
        // The text form is parsed first; text that is not valid JSON, or that listFromJson rejects
        // once parsed, gives no items.
        const std::optional<Json> parsed = json::tryParse(v->get_ref<const std::string &>());
        return parsed ? decode(*parsed) : std::nullopt;
    }
    if (v->is_array()) {
        // Every element must be an object before decoding, so [{...}, 3] yields absent rather than
        // one item.
        for (const Json &element : *v)
            if (!element.is_object())
                return std::nullopt;
        return decode(*v);
    }
    return std::nullopt;
}

// A number arrives as a floating-point value (42 gives 42.0), a text as text.
std::optional<AnyCodable> valueOf(const Json &userInfo)
{
    const Json *v = member(userInfo, "value");
    if (!v)
        return std::nullopt;
    // A JSON boolean does not count as a number here, so true or false gives no value.
    if (v->is_number())
        return AnyCodable(v->get<double>());
    if (v->is_string())
        return AnyCodable(v->get<std::string>());
    return std::nullopt;
}

} // namespace

RemotePushManager::RemotePushManager(UserDefaults &defaults, SecretStore &secrets, CardPushSink &cards,
                                     RemotePushRegistrar &registrar, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_secrets(secrets)
    , m_cards(cards)
    , m_registrar(registrar)
{
    // m_isEnabled starts false, so a stored true emits enabledChanged during construction, before
    // any receiver can be connected.
    setEnabled(m_defaults.boolValue(settingskeys::kRemotePushEnabled));
}

const std::optional<std::string> &RemotePushManager::deviceToken() const
{
    // The flag, not an empty optional, marks the load as done, so a token absent from the store is
    // not looked up again.
    if (!m_deviceTokenLoaded) {
        m_deviceToken = loadDeviceToken();
        m_deviceTokenLoaded = true;
    }
    return m_deviceToken;
}

void RemotePushManager::setEnabled(bool enabled)
{
    const bool changed = enabled != m_isEnabled;
    m_isEnabled = enabled;
    // Written on every call, changed or not; only the signal depends on a change.
    m_defaults.setBool(settingskeys::kRemotePushEnabled, enabled);
    if (changed)
        emit enabledChanged(enabled);
}

void RemotePushManager::registerForRemoteNotifications()
{
    // The registrar may answer after the manager is gone; the QPointer turns such a late answer
    // into nothing.
    QPointer<RemotePushManager> self(this);
    m_registrar.registerForRemoteNotifications(
        [self](const std::vector<std::uint8_t> &token) {
            if (self)
                self->handleDeviceToken(token);
        },
        [self](const std::string &error) {
            if (self)
                self->handleRegistrationError(error);
        });
}

void RemotePushManager::handleDeviceToken(const std::vector<std::uint8_t> &token)
{
    // Bytes {0x0a, 0xff} become "0aff".
    const std::string hex =
        QByteArray(reinterpret_cast<const char *>(token.data()), static_cast<qsizetype>(token.size()))
            .toHex()
            .toStdString();
    m_deviceToken = hex;
    // Marking it loaded keeps a later first call to deviceToken() from replacing this token with
    // the stored one.
    m_deviceTokenLoaded = true;
    emit deviceTokenChanged();
    saveDeviceToken(hex);
    // Only the first 20 hex digits, which is 10 bytes, are logged.
    printLine(std::string(kLog) + "APNs token received: " + hex.substr(0, 20) + "...");
}

void RemotePushManager::handleRegistrationError(const std::string &errorDescription)
{
    printLine(std::string(kLog) + "Failed to register: " + errorDescription);
}

void RemotePushManager::saveDeviceToken(const std::string &token)
{
    // Delete, then add: at most one item, holding the latest token. Failures are ignored.
    m_secrets.remove(keychain::kRemotePushService, kTokenAccount);
    m_secrets.save(keychain::kRemotePushService, kTokenAccount, token);
}

std::optional<std::string> RemotePushManager::loadDeviceToken() const
{
    return m_secrets.load(keychain::kRemotePushService, kTokenAccount);
}

void RemotePushManager::handleRemoteNotification(const Json &userInfo)
{
    printLine(std::string(kLog) + "Received notification: " + json::describe(userInfo));
    const std::optional<std::string> type = textMember(userInfo, "type");
    if (!type)
        return;
    if (*type == "metric_update")
        applyMetricUpdate(userInfo);
    else if (*type == "alert")
        handleAlert(userInfo);
    else
        printLine(std::string(kLog) + "Unknown notification type: " + *type);
}

void RemotePushManager::handleAlert(const Json &userInfo)
{
    const std::optional<std::string> card = textMember(userInfo, "card");
    if (!card)
        return;
    // Reached only with a text "card", so userInfo is an object here. An alert carrying neither
    // items nor value is logged and pushes nothing.
    if (userInfo.contains("items") || userInfo.contains("value"))
        applyMetricUpdate(userInfo);
    printLine(std::string(kLog) + "Alert for card: " + *card);
}

void RemotePushManager::applyMetricUpdate(const Json &userInfo)
{
    const std::optional<std::string> card = textMember(userInfo, "card");
    if (!card) {
        printLine(std::string(kLog) + "Missing card identifier in payload");
        return;
    }
    PushData data;
    data.card = *card;
    data.items = itemsOf(userInfo);
    data.value = valueOf(userInfo);
    if (const Json *columns = member(userInfo, "columns"))
        data.columns = json::toInt64(*columns); // an integral number within 64 bits, else absent
    data.title = textMember(userInfo, "title");
    data.type = textMember(userInfo, "valueType");
    data.format = textMember(userInfo, "format");
    // The realtime channel passes true where this passes false, so this push is not marked as
    // coming from the cloud. A non-empty result is the sink's refusal text, which is logged as is.
    if (const auto refusal = m_cards.handlePush(data, false))
        printLine(std::string(kLog) + *refusal);
}

} // namespace quillpane
