/*
 * Shows a clickable orange banner while the user is signed in but the session is no longer valid,
 * and hides it otherwise. A click posts the open-settings notification through the notification
 * center, which is captured by reference and so must outlive the banner. refresh decides
 * visibility; it runs once at construction and again after each token or session change.
 */
#include "ui/main/SessionExpiredBanner.h"

#include "engine/SettingsManager.h"
#include "platform/AppNotificationCenter.h"
#include "ui/main/MainWindowChrome.h"

namespace quillpane {

namespace {

// Orange text on a 15% orange fill, with a warning symbol before the text and an arrow pinned to
// the trailing edge.
ChromeButton::Look bannerLook()
{
    ChromeButton::Look look;
    look.leadingSymbol = "exclamationmark.triangle.fill";
    look.leadingSymbolSize = 11;
    look.textPixelSize = 12;
    look.textWeight = QFont::Medium;
    look.trailingSymbol = "arrow.right";
    look.trailingSymbolSize = 10;
    look.trailingAtEdge = true;
    look.padding = QMargins(12, 8, 12, 8);
    look.foreground = systemColor(SystemColor::orange);
    look.fill = ChromeButton::Fill::rect;
    look.fillColor = systemColor(SystemColor::orange);
    look.fillOpacity = 0.15;
    return look;
}

} // namespace

SessionExpiredBanner::SessionExpiredBanner(SettingsManager &settings, AppNotificationCenter &notifications,
                                           QWidget *parent)
    : ChromeButton(QStringLiteral("Session expired \u2014 sign in to sync"), bannerLook(), parent)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("sessionExpiredBanner"));
    // The settings window's own opener, without hiding the main window.
    connect(this, &QAbstractButton::clicked, this,
            [&notifications] { notifications.post(QString::fromLatin1(openSettingsNotification)); });
    // Both signals feed refresh, because signing out and a session turning invalid each change
    // whether the banner shows.
    connect(&m_settings, &SettingsManager::apiTokenChanged, this, &SessionExpiredBanner::refresh);
    connect(&m_settings, &SettingsManager::isSessionValidChanged, this, &SessionExpiredBanner::refresh);
    refresh();
}

void SessionExpiredBanner::refresh()
{
    // For example, signed in with an invalid session shows the banner; signed out hides it
    // whatever the session state.
    setVisible(isSessionExpiredBannerShown(m_settings.isLoggedIn(), m_settings.isSessionValid()));
}

} // namespace quillpane
