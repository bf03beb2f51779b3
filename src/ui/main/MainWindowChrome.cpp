/*
 * Works out what the main window's banner, welcome and footer show, as plain functions of sign-in
 * state, update state and build-time settings. The website and phone-app addresses come from
 * macros that default to empty strings; deploymentURL turns an empty one into no URL, and
 * openIfPresent then opens nothing.
 */
#include "ui/main/MainWindowChrome.h"

#include "platform/UrlOpener.h"


#ifndef QUILLPANE_WEBSITE_URL
#define QUILLPANE_WEBSITE_URL ""
#endif
#ifndef QUILLPANE_PHONE_APP_URL
#define QUILLPANE_PHONE_APP_URL ""
#endif

namespace quillpane {

const std::vector<EmptyStateFeatureRow> &emptyStateFeatureRows()
{
    // Built once, on the first call; the returned reference stays valid for the rest of the
    // program.
    static const std::vector<EmptyStateFeatureRow> rows {
        { "antenna.radiowaves.left.and.right", "Pull data from any API, CLI command, or MCP server" },
        { "rectangle.3.group", "Show data in cards, the tray, and notifications" },
        { "bell.badge", "Receive local and remote push notifications" },
    };
    return rows;
}

bool isSessionExpiredBannerShown(bool isLoggedIn, bool isSessionValid)
{
    return isLoggedIn && !isSessionValid;
}

SystemColor accountStatusDotColor(bool isLoggedIn, bool isSessionValid)
{
    if (!isLoggedIn)
        return SystemColor::gray;
    return isSessionValid ? SystemColor::green : SystemColor::orange;
}

QString versionLabelText(const std::optional<std::string> &version)
{
    // A missing or empty version falls back: nullopt and "" both give "Quillpane v1.0", while
    // "2.3" gives "Quillpane v2.3".
    const std::string shown = version && !version->empty() ? *version : std::string("1.0");
    return QStringLiteral("Quillpane v") + QString::fromStdString(shown);
}

QString versionLabelText()
{
    return versionLabelText(std::string(QUILLPANE_VERSION));
}

std::optional<QUrl> deploymentURL(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    // The trimmed text is parsed strictly and must be absolute with a host. A bare host name
    // without a scheme parses as relative, so it yields none.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

std::optional<QUrl> websiteURL()
{
    return deploymentURL(QStringLiteral(QUILLPANE_WEBSITE_URL));
}

std::optional<QUrl> phoneAppURL()
{
    return deploymentURL(QStringLiteral(QUILLPANE_PHONE_APP_URL));
}

FooterModel footerModel(bool isLoggedIn, bool isSessionValid, bool isUpdateAvailable,
                        const QString &versionText)
{
    return FooterModel { accountStatusDotColor(isLoggedIn, isSessionValid), versionText, isUpdateAvailable };
}

void openIfPresent(UrlOpener *opener, const std::optional<QUrl> &url)
{
    if (opener && url)
        opener->open(*url);
}

} // namespace quillpane
