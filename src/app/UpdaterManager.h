#pragma once

// Checks a release feed for a newer version and offers its release page. Nothing is ever
// downloaded or run: the user follows the page. The feed address is a build setting; without
// one no check can start and every "Check for Updates..." control stays disabled.
//
// Feed: a JSON object {"version": "1.4.0", "url": "https://…/releases/1.4.0"}.

#include "platform/UpdateChecker.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

class QByteArray;

namespace quillpane {

class SecureURLSession;

struct ReleaseInfo
{
    std::string version;
    QUrl releasePage; // always https
};

// Reads the feed; nullopt with *error set when it is not a valid feed.
std::optional<ReleaseInfo> parseReleaseFeed(const QByteArray &body, std::string *error);

// Dotted numeric versions with an optional leading "v" and "-suffix" (a suffix sorts before
// the plain version: 1.2.0-beta < 1.2.0). Missing parts read as 0. nullopt when either is not
// a version.
std::optional<int> compareVersions(std::string_view a, std::string_view b);

class UpdaterManager : public UpdateChecker
{
    Q_OBJECT

public:
    // The feed address this build was configured with (empty when none).
    static QString builtInFeedURL();

    // The session is borrowed and outlives the manager.
    UpdaterManager(QString feedURL, QString currentVersion, SecureURLSession &session, QObject *parent = nullptr);

    bool canCheckForUpdates() const override { return m_canCheckForUpdates; }
    bool checksForUpdates() const override { return !m_feedURL.trimmed().isEmpty(); }
    const std::optional<QDateTime> &lastUpdateCheck() const { return m_lastUpdateCheck; }
    bool isUpdateAvailable() const override { return m_isUpdateAvailable; }
    const std::optional<std::string> &availableVersion() const { return m_availableVersion; }
    // The release page of the update last found; empty when none.
    const QUrl &releasePage() const { return m_releasePage; }

    // A user-initiated check. Ignored while canCheckForUpdates() is false (no feed, or a check
    // is running). Ends in exactly one of updateFound, noUpdateFound or checkFailed.
    void checkForUpdates() override;
    // The same check on the program's own schedule; its results carry userInitiated false.
    void checkInBackground();
    // A background check now and then every interval, while the manager lives.
    void startAutomaticChecks(std::chrono::milliseconds interval = kAutomaticCheckInterval);

    static constexpr std::chrono::hours kAutomaticCheckInterval { 24 };

signals:
    void lastUpdateCheckChanged();
    void updateFound(const QString &version, const QUrl &releasePage, bool userInitiated);
    void noUpdateFound(bool userInitiated);
    void checkFailed(const QString &message, bool userInitiated);

private:
    void check(bool userInitiated);
    void setCanCheck(bool value);
    void finishCheck();
    void setUpdate(bool available, std::optional<std::string> version, QUrl page);

    QString m_feedURL;
    QString m_currentVersion;
    QPointer<SecureURLSession> m_session;
    bool m_canCheckForUpdates = false;
    std::optional<QDateTime> m_lastUpdateCheck;
    bool m_isUpdateAvailable = false;
    std::optional<std::string> m_availableVersion;
    QUrl m_releasePage;
    QTimer *m_automaticChecks = nullptr;
};

} // namespace quillpane
