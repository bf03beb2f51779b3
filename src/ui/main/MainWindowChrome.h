#pragma once

// What frames the main window's card list: the session-expired banner above it, the welcome
// shown instead of it while there are no cards, and the footer below it. What each region
// shows is worked out by these plain functions; the widgets (SessionExpiredBanner,
// EmptyStateView, MainWindowFooter) only paint that.

#include "ui/style/CardColors.h"

#include <QString>
#include <QUrl>

#include <optional>
#include <string>
#include <vector>

namespace quillpane {

class UrlOpener;

struct EmptyStateFeatureRow
{
    std::string icon;
    std::string text;

    bool operator==(const EmptyStateFeatureRow &) const = default;
};

// The three lines of the welcome, in order.
const std::vector<EmptyStateFeatureRow> &emptyStateFeatureRows();

// Signed in, but the account's session is no longer valid.
bool isSessionExpiredBannerShown(bool isLoggedIn, bool isSessionValid);

// Gray when signed out; green with a valid session, orange with an expired one.
SystemColor accountStatusDotColor(bool isLoggedIn, bool isSessionValid);

// "Quillpane v" and the version; "1.0" stands in for a missing or empty version.
QString versionLabelText(const std::optional<std::string> &version);
// The label of this build (its project version).
QString versionLabelText();

// A configured address as a URL to open; none when it is empty or not an absolute URL, in
// which case its button does nothing.
std::optional<QUrl> deploymentURL(const QString &text);
// The product's website (the footer's version button) and the phone app's store page.
std::optional<QUrl> websiteURL();
std::optional<QUrl> phoneAppURL();
// Opens the address through `opener` (the desktop's browser); none, or no opener, does nothing.
void openIfPresent(UrlOpener *opener, const std::optional<QUrl> &url);

struct FooterModel
{
    SystemColor statusDot = SystemColor::gray;
    QString versionText;
    bool showsUpdateButton = false;

    bool operator==(const FooterModel &) const = default;
};

FooterModel footerModel(bool isLoggedIn, bool isSessionValid, bool isUpdateAvailable,
                        const QString &versionText);

} // namespace quillpane
