#pragma once

// Remote push: whether the program registers for remote notifications at launch, the device
// token the system reports (kept in the secret store), and remote notifications of the kinds
// "metric_update" and "alert", which become pushes to a local card as a local push would.
// On Linux no device token ever arrives (see UnavailableRemotePushRegistrar); the payload
// handling is the same whoever hands a notification in.

#include "model/Json.h"
#include "platform/RemoteNotificationHandler.h"

#include <QObject>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

class CardPushSink;
class RemotePushRegistrar;
class SecretStore;
class UserDefaults;

class RemotePushManager : public QObject, public RemoteNotificationHandler
{
    Q_OBJECT

public:
    static constexpr const char *kTokenAccount = "device-token"; // under keychain::kRemotePushService

    // All borrowed; they must outlive the manager. Reads the stored switch (writing it back,
    // so the key exists from the first launch on) and the stored device token.
    RemotePushManager(UserDefaults &defaults, SecretStore &secrets, CardPushSink &cards,
                      RemotePushRegistrar &registrar, QObject *parent = nullptr);

    // Takes effect at the next launch: setting it neither registers nor unregisters.
    bool isEnabled() const { return m_isEnabled; }
    void setEnabled(bool enabled);
    // Lower-case hex, two digits per byte.
    // Read from the secret store at first use, not at launch: nothing needs it before a token
    // arrives, and the read is a blocking D-Bus call.
    const std::optional<std::string> &deviceToken() const;

    // Asks the system; its answer arrives in handleDeviceToken or handleRegistrationError.
    void registerForRemoteNotifications();
    void handleDeviceToken(const std::vector<std::uint8_t> &token);
    void handleRegistrationError(const std::string &errorDescription);

    void saveDeviceToken(const std::string &token);
    std::optional<std::string> loadDeviceToken() const;

    // The entry for every notification payload, whether remote push is enabled or not.
    void handleRemoteNotification(const Json &userInfo) override;
    void handleAlert(const Json &userInfo);
    void applyMetricUpdate(const Json &userInfo);

signals:
    void enabledChanged(bool enabled);
    void deviceTokenChanged();

private:
    UserDefaults &m_defaults;
    SecretStore &m_secrets;
    CardPushSink &m_cards;
    RemotePushRegistrar &m_registrar;
    bool m_isEnabled = false;
    mutable std::optional<std::string> m_deviceToken;
    mutable bool m_deviceTokenLoaded = false;
};

} // namespace quillpane
