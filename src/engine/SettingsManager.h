#pragma once

#include <QObject>

#include <cstdint>
#include <optional>
#include <string>

namespace quillpane {

class UserDefaults;
class SecretStore;
class LoginItem;
class GlobalShortcuts;
class DockPolicy;
class NotchPanelControl;
class SessionValidator;

// The user's settings and the cloud account's session. Every setting is written to the
// standard user defaults as soon as it is assigned, and the ones that act on the system
// (login item, global shortcuts, taskbar presence, notch panel) are applied at every
// assignment, including the ones the constructor makes from the stored values, so the
// system matches the settings after every start. Lives on the main thread.
class SettingsManager : public QObject
{
    Q_OBJECT

public:
    // What the settings act on. All are borrowed and must outlive the manager.
    struct Services
    {
        UserDefaults &defaults;
        SecretStore &secrets;
        LoginItem &loginItem;
        GlobalShortcuts &shortcuts;
        DockPolicy &dock;
        NotchPanelControl &notchPanel;
        SessionValidator &sessionValidator;
    };

    // The account token's keychain item (its service is keychain::kApiTokenService).
    static constexpr const char *kApiTokenAccount = "userApiToken";

    // Reads the stored settings and applies them (see the class comment).
    explicit SettingsManager(const Services &services, QObject *parent = nullptr);
    ~SettingsManager() override;


    const std::string &email() const { return m_email; }
    std::optional<std::int64_t> userId() const { return m_userId; }
    const std::string &userName() const { return m_userName; }
    const std::optional<std::string> &apiToken() const { return m_apiToken; }
    const std::optional<std::string> &currentWorkspaceId() const { return m_currentWorkspaceId; }
    const std::optional<std::string> &currentWorkspaceName() const { return m_currentWorkspaceName; }
    bool hasPromptedForSync() const { return m_hasPromptedForSync; }
    bool isSessionValid() const { return m_isSessionValid; }
    bool launchAtLogin() const { return m_launchAtLogin; }
    double defaultRefreshInterval() const { return m_defaultRefreshInterval; }
    bool globalShortcutEnabled() const { return m_globalShortcutEnabled; }
    bool persistCardState() const { return m_persistCardState; }
    const std::string &weatherLocation() const { return m_weatherLocation; }
    bool showInDock() const { return m_showInDock; }
    bool hideOnClickOutside() const { return m_hideOnClickOutside; }
    bool floatingPanelsShortcutEnabled() const { return m_floatingPanelsShortcutEnabled; }
    bool notchPanelEnabled() const { return m_notchPanelEnabled; }

    // True when a non-empty account token is held.
    bool isLoggedIn() const;

    // Each setter stores the value and runs its handler even when the value is unchanged;
    // the change signal is emitted only when the value changed.
    void setEmail(const std::string &value);
    void setUserId(std::optional<std::int64_t> value);
    void setUserName(const std::string &value);
    void setCurrentWorkspaceId(const std::optional<std::string> &value);
    void setCurrentWorkspaceName(const std::optional<std::string> &value);
    void setHasPromptedForSync(bool value);
    void setIsSessionValid(bool value);
    void setLaunchAtLogin(bool value);
    void setDefaultRefreshInterval(double seconds);
    void setGlobalShortcutEnabled(bool value);
    void setPersistCardState(bool value);
    void setWeatherLocation(const std::string &value);
    void setShowInDock(bool value);
    void setHideOnClickOutside(bool value);
    void setFloatingPanelsShortcutEnabled(bool value);
    void setNotchPanelEnabled(bool value);

    // Stores (or, for nullopt or empty text, deletes) the keychain item and sets apiToken.
    // The token is held for this run even when the keychain refused it.
    void saveAPIToken(const std::optional<std::string> &token);
    // The stored token; nullopt when there is none, the store failed, or it is not UTF-8.
    std::optional<std::string> loadAPIToken() const;
    // Sign-out: clears the account and workspace, deletes the token; preferences stay.
    void clearSession();
    // Signed out: isSessionValid becomes false at once. Signed in: asks the server and sets
    // isSessionValid from its answer later.
    void checkSessionValidity();

    void updateGlobalShortcut();
    void updateFloatingPanelsShortcut();
    void updateLaunchAtLogin();

signals:
    void emailChanged();
    void userIdChanged();
    void userNameChanged();
    void apiTokenChanged();
    void currentWorkspaceIdChanged();
    void currentWorkspaceNameChanged();
    void hasPromptedForSyncChanged();
    void isSessionValidChanged();
    void launchAtLoginChanged();
    void defaultRefreshIntervalChanged();
    void globalShortcutEnabledChanged();
    void persistCardStateChanged();
    void weatherLocationChanged();
    void showInDockChanged();
    void hideOnClickOutsideChanged();
    void floatingPanelsShortcutEnabledChanged();
    void notchPanelEnabledChanged();

private:
    void setApiToken(const std::optional<std::string> &value);

    Services m_services;

    std::string m_email;
    std::optional<std::int64_t> m_userId;
    std::string m_userName;
    std::optional<std::string> m_apiToken;
    std::optional<std::string> m_currentWorkspaceId;
    std::optional<std::string> m_currentWorkspaceName;
    bool m_hasPromptedForSync = false;
    bool m_isSessionValid = true;
    bool m_launchAtLogin = false;
    double m_defaultRefreshInterval = 60;
    bool m_globalShortcutEnabled = true;
    bool m_persistCardState = true;
    std::string m_weatherLocation;
    bool m_showInDock = false;
    bool m_hideOnClickOutside = false;
    bool m_floatingPanelsShortcutEnabled = true;
    bool m_notchPanelEnabled = false;
};

} // namespace quillpane
