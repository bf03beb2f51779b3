/*
 * Loads the user's settings from the user defaults and the account token from the secret store at
 * construction, then keeps each setting written back as it is assigned. Every setter goes through
 * QP_ASSIGN, which stores the value and signals only on a change, then persists it and, for some
 * settings, applies it to the system: the login item, the two global shortcuts, the dock
 * activation policy and a deferred notch-panel switch. The token is persisted only through
 * saveAPIToken. Session validity is asked of the SessionValidator asynchronously and is applied
 * only if the manager still exists.
 */
#include "engine/SettingsManager.h"

#include "engine/SessionValidator.h"
#include "engine/SettingsKeys.h"
#include "model/ConsoleLog.h"
#include "model/Text.h"
#include "platform/DockPolicy.h"
#include "platform/GlobalShortcuts.h"
#include "platform/LoginItem.h"
#include "platform/NotchPanelControl.h"
#include "platform/RunLater.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"

#include <QPointer>

namespace quillpane {

namespace {

// A stored value counts only when it has the expected kind.
std::optional<bool> storedBool(const UserDefaults &defaults, const char *key)
{
    // A value of another kind, such as an integer 1 or the text "true", yields nullopt, so the
    // caller's default applies instead.
    const auto v = defaults.value(key);
    if (v && v->is_boolean())
        return v->get<bool>();
    return std::nullopt;
}

// A floating-point value such as 42.0 fails is_number_integer and reads as absent, so the user id
// becomes nullopt.
std::optional<std::int64_t> storedInteger(const UserDefaults &defaults, const char *key)
{
    const auto v = defaults.value(key);
    if (v && v->is_number_integer())
        return v->get<std::int64_t>();
    return std::nullopt;
}

// An absent value removes the key rather than storing null.
template<typename T>
void storeOptional(UserDefaults &defaults, const char *key, const std::optional<T> &value)
{
    // Removing the key means a later read finds nothing instead of a null value of the wrong kind.
    if (value)
        defaults.setValue(key, Json(*value));
    else
        defaults.remove(key);
}

// Below this a stored default interval is treated as a leftover and reset at start.
constexpr double kMinimumStoredRefreshInterval = 30;
// This equals the member's initial value of m_defaultRefreshInterval.
constexpr double kFallbackRefreshInterval = 60;

} // namespace

SettingsManager::SettingsManager(const Services &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
{
    const UserDefaults &d = m_services.defaults;
    // The order matters: it is the order in which the system is touched at start.
    setEmail(d.stringValue(settingskeys::kEmail).value_or(std::string()));
    setUserName(d.stringValue(settingskeys::kUserName).value_or(std::string()));
    setUserId(storedInteger(d, settingskeys::kUserId));
    // The token comes from the secret store, not the defaults; setApiToken only holds it and
    // writes nothing back.
    setApiToken(loadAPIToken());
    // setLaunchAtLogin registers or unregisters the login item even when the value is unchanged,
    // so this brings the system in line on every start.
    setLaunchAtLogin(d.boolValue(settingskeys::kLaunchAtLogin));
    // The first assignment writes the stored value back unchanged; the check below may then
    // replace it.
    setDefaultRefreshInterval(d.doubleValue(settingskeys::kDefaultRefreshInterval));
    // Example: a stored 15 is below 30, so the setting becomes 60 and 60 is written over the 15 in
    // the defaults.
    if (m_defaultRefreshInterval < kMinimumStoredRefreshInterval)
        setDefaultRefreshInterval(kFallbackRefreshInterval);
    // Absent or not a boolean means true, and the setter enables the main-window shortcut right
    // away.
    setGlobalShortcutEnabled(storedBool(d, settingskeys::kGlobalShortcutEnabled).value_or(true));
    setPersistCardState(storedBool(d, settingskeys::kPersistCardState).value_or(true));
    setCurrentWorkspaceId(d.stringValue(settingskeys::kCurrentWorkspaceId));
    setCurrentWorkspaceName(d.stringValue(settingskeys::kCurrentWorkspaceName));
    setHasPromptedForSync(d.boolValue(settingskeys::kHasPromptedForSync));
    setWeatherLocation(d.stringValue(settingskeys::kWeatherLocation).value_or(std::string()));
    // Defaults to false, so the Accessory activation policy is applied at start unless showing in
    // the dock was stored.
    setShowInDock(storedBool(d, settingskeys::kShowInDock).value_or(false));
    setHideOnClickOutside(storedBool(d, settingskeys::kHideOnClickOutside).value_or(false));
    setFloatingPanelsShortcutEnabled(storedBool(d, settingskeys::kFloatingPanelsShortcutEnabled).value_or(true));
    setNotchPanelEnabled(storedBool(d, settingskeys::kNotchPanelEnabled).value_or(false));
}

SettingsManager::~SettingsManager()
{
}

bool SettingsManager::isLoggedIn() const
{
    // An empty token counts as signed out, just as no token does.
    return m_apiToken && !m_apiToken->empty();
}

// Stores the value, emits the signal when it changed; the caller runs the handler.
#define QP_ASSIGN(member, value, signal)                                                                     \
    do {                                                                                                     \
        const bool changed = !((member) == (value));                                                         \
        (member) = (value);                                                                                  \
        if (changed)                                                                                         \
            emit signal();                                                                                   \
    } while (false)

void SettingsManager::setEmail(const std::string &value)
{
    QP_ASSIGN(m_email, value, emailChanged);
    // An empty string is written as a value, not removed, so clearSession leaves the key holding
    // empty text.
    m_services.defaults.setString(settingskeys::kEmail, m_email);
}

void SettingsManager::setUserId(std::optional<std::int64_t> value)
{
    QP_ASSIGN(m_userId, value, userIdChanged);
    storeOptional(m_services.defaults, settingskeys::kUserId, m_userId);
}

void SettingsManager::setUserName(const std::string &value)
{
    QP_ASSIGN(m_userName, value, userNameChanged);
    m_services.defaults.setString(settingskeys::kUserName, m_userName);
}

void SettingsManager::setApiToken(const std::optional<std::string> &value)
{
    // Not persisted here; saveAPIToken writes or deletes the keychain item and then calls this.
    QP_ASSIGN(m_apiToken, value, apiTokenChanged);
}

void SettingsManager::setCurrentWorkspaceId(const std::optional<std::string> &value)
{
    QP_ASSIGN(m_currentWorkspaceId, value, currentWorkspaceIdChanged);
    storeOptional(m_services.defaults, settingskeys::kCurrentWorkspaceId, m_currentWorkspaceId);
}

void SettingsManager::setCurrentWorkspaceName(const std::optional<std::string> &value)
{
    QP_ASSIGN(m_currentWorkspaceName, value, currentWorkspaceNameChanged);
    storeOptional(m_services.defaults, settingskeys::kCurrentWorkspaceName, m_currentWorkspaceName);
}

void SettingsManager::setHasPromptedForSync(bool value)
{
    QP_ASSIGN(m_hasPromptedForSync, value, hasPromptedForSyncChanged);
    m_services.defaults.setBool(settingskeys::kHasPromptedForSync, m_hasPromptedForSync);
}

void SettingsManager::setIsSessionValid(bool value)
{
    // Never stored, so each run starts with the member's initial true until checkSessionValidity
    // answers.
    QP_ASSIGN(m_isSessionValid, value, isSessionValidChanged);
}

void SettingsManager::setLaunchAtLogin(bool value)
{
    QP_ASSIGN(m_launchAtLogin, value, launchAtLoginChanged);
    m_services.defaults.setBool(settingskeys::kLaunchAtLogin, m_launchAtLogin);
    // Runs on every assignment, including repeats of the same value.
    updateLaunchAtLogin();
}

void SettingsManager::setDefaultRefreshInterval(double seconds)
{
    // The 30-second floor is applied only by the constructor; this setter stores any value it is
    // given.
    QP_ASSIGN(m_defaultRefreshInterval, seconds, defaultRefreshIntervalChanged);
    m_services.defaults.setDouble(settingskeys::kDefaultRefreshInterval, m_defaultRefreshInterval);
}

void SettingsManager::setGlobalShortcutEnabled(bool value)
{
    QP_ASSIGN(m_globalShortcutEnabled, value, globalShortcutEnabledChanged);
    m_services.defaults.setBool(settingskeys::kGlobalShortcutEnabled, m_globalShortcutEnabled);
    updateGlobalShortcut();
}

void SettingsManager::setPersistCardState(bool value)
{
    QP_ASSIGN(m_persistCardState, value, persistCardStateChanged);
    m_services.defaults.setBool(settingskeys::kPersistCardState, m_persistCardState);
}

void SettingsManager::setWeatherLocation(const std::string &value)
{
    QP_ASSIGN(m_weatherLocation, value, weatherLocationChanged);
    m_services.defaults.setString(settingskeys::kWeatherLocation, m_weatherLocation);
}

void SettingsManager::setShowInDock(bool value)
{
    QP_ASSIGN(m_showInDock, value, showInDockChanged);
    m_services.defaults.setBool(settingskeys::kShowInDock, m_showInDock);
    // Shown in the dock maps to Regular, hidden to Accessory.
    m_services.dock.setActivationPolicy(m_showInDock ? ActivationPolicy::Regular
                                                     : ActivationPolicy::Accessory);
}

void SettingsManager::setHideOnClickOutside(bool value)
{
    QP_ASSIGN(m_hideOnClickOutside, value, hideOnClickOutsideChanged);
    m_services.defaults.setBool(settingskeys::kHideOnClickOutside, m_hideOnClickOutside);
}

void SettingsManager::setFloatingPanelsShortcutEnabled(bool value)
{
    QP_ASSIGN(m_floatingPanelsShortcutEnabled, value, floatingPanelsShortcutEnabledChanged);
    m_services.defaults.setBool(settingskeys::kFloatingPanelsShortcutEnabled, m_floatingPanelsShortcutEnabled);
    updateFloatingPanelsShortcut();
}

void SettingsManager::setNotchPanelEnabled(bool value)
{
    QP_ASSIGN(m_notchPanelEnabled, value, notchPanelEnabledChanged);
    m_services.defaults.setBool(settingskeys::kNotchPanelEnabled, m_notchPanelEnabled);
    // Deferred so that, at start, it runs before the launch step that starts the panel; it
    // applies whatever the setting is by then.
    runLater(this, [this] { m_services.notchPanel.setEnabled(m_notchPanelEnabled); });
}

#undef QP_ASSIGN

void SettingsManager::updateGlobalShortcut()
{
    m_services.shortcuts.setEnabled(shortcuts::kToggleMainWindow, m_globalShortcutEnabled);
}

void SettingsManager::updateFloatingPanelsShortcut()
{
    m_services.shortcuts.setEnabled(shortcuts::kToggleFloatingPanels, m_floatingPanelsShortcutEnabled);
}

void SettingsManager::updateLaunchAtLogin()
{
    std::string error;
    // On failure m_launchAtLogin keeps the requested value even though the system did not follow
    // it; the error is only logged.
    const bool ok = m_launchAtLogin ? m_services.loginItem.registerItem(&error)
                                    : m_services.loginItem.unregisterItem(&error);
    if (!ok)
        printLine("Failed to update launch at login: " + error);
}

void SettingsManager::saveAPIToken(const std::optional<std::string> &token)
{
    // Empty text is treated like nullopt: the keychain item is deleted and the held token cleared.
    if (!token || token->empty()) {
        m_services.secrets.remove(keychain::kApiTokenService, kApiTokenAccount);
        setApiToken(std::nullopt);
        return;
    }
    // Whatever saveReporting returns, the token is held below.
    m_services.secrets.saveReporting(keychain::kApiTokenService, kApiTokenAccount, *token,
                                     keychain::kApiTokenMessages);
    setApiToken(token);
}

std::optional<std::string> SettingsManager::loadAPIToken() const
{
    auto token = m_services.secrets.load(keychain::kApiTokenService, kApiTokenAccount);
    // A token that is not valid UTF-8 is treated as no token, so the user starts signed out; the
    // keychain item itself is left in place.
    if (token && !text::isValidUtf8(*token))
        return std::nullopt;
    return token;
}

void SettingsManager::clearSession()
{
    // Preferences such as the dock, shortcuts and refresh interval are not touched here.
    setEmail(std::string());
    setUserName(std::string());
    setUserId(std::nullopt);
    // Goes through saveAPIToken so the keychain item is deleted as well as the held token.
    saveAPIToken(std::nullopt);
    setCurrentWorkspaceId(std::nullopt);
    setCurrentWorkspaceName(std::nullopt);
    setHasPromptedForSync(false);
    // Validity returns to true, the value each run starts with.
    setIsSessionValid(true);
}

void SettingsManager::checkSessionValidity()
{
    // Signed out: no request is made and the answer is set synchronously.
    if (!isLoggedIn()) {
        setIsSessionValid(false);
        return;
    }
    // If the manager is destroyed before the validator answers, the QPointer is null and the
    // answer is dropped.
    QPointer<SettingsManager> self(this);
    m_services.sessionValidator.validateSession([self](bool valid) {
        if (self)
            self->setIsSessionValid(valid);
    });
}

} // namespace quillpane
