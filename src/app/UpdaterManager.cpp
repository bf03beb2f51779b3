/*
 * Fetches a JSON release feed over SecureURLSession, parses it, and compares its version with the
 * running one. It then records and signals whether an update exists. check() disables further
 * checks until its reply arrives. finishCheck() runs first in the reply, so the state is current
 * before exactly one result signal fires. Background checks come from a QTimer, plus one started
 * right away, and carry userInitiated false.
 */
#include "app/UpdaterManager.h"

#include "model/Json.h"
#include "platform/RunLater.h"
#include "sources/SecureURLSession.h"

#include <QByteArray>

#include <charconv>
#include <vector>

#ifndef QUILLPANE_UPDATE_FEED_URL
#define QUILLPANE_UPDATE_FEED_URL ""
#endif

namespace quillpane {

namespace {

struct ParsedVersion
{
    std::vector<long long> parts;
    bool hasSuffix = false;
};

// Accepts text like "v1.2.3-rc1": an optional v, dot-separated non-negative integers, and anything
// after the first dash counted only as a suffix.
std::optional<ParsedVersion> parseVersion(std::string_view text)
{
    if (text.starts_with('v') || text.starts_with('V'))
        text.remove_prefix(1);
    ParsedVersion v;
    if (const auto dash = text.find('-'); dash != std::string_view::npos) {
        v.hasSuffix = true;
        text = text.substr(0, dash);
    }
    if (text.empty())
        return std::nullopt;
    std::size_t start = 0;
    while (true) {
        const auto dot = text.find('.', start);
        const auto part =
            text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        long long n = 0;
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
        // Rejects empty parts ("1..2", "1."), non-digits ("1.x"), trailing text ("2a"), and values
        // too large for long long.
        if (part.empty() || ec != std::errc() || end != part.data() + part.size() || n < 0)
            return std::nullopt;
        v.parts.push_back(n);
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return v;
}

} // namespace

std::optional<int> compareVersions(std::string_view a, std::string_view b)
{
    const auto va = parseVersion(a);
    const auto vb = parseVersion(b);
    if (!va || !vb)
        return std::nullopt;
    // The shorter version is padded with zeros, so "1.2" equals "1.2.0".
    const auto n = std::max(va->parts.size(), vb->parts.size());
    for (std::size_t i = 0; i < n; ++i) {
        const long long x = i < va->parts.size() ? va->parts[i] : 0;
        const long long y = i < vb->parts.size() ? vb->parts[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    // With equal numbers, a suffix sorts first: "1.2.0-beta" against "1.2.0" gives -1.
    if (va->hasSuffix != vb->hasSuffix)
        return va->hasSuffix ? -1 : 1;
    return 0;
}

std::optional<ReleaseInfo> parseReleaseFeed(const QByteArray &body, std::string *error)
{
    try {
        const Json json =
            json::parse(std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
        if (!json.is_object())
            json::fail({}, "the feed is not a JSON object");
        const json::ObjectReader reader(json);
        ReleaseInfo info;
        info.version = reader.requireString("version");
        // The version must parse with the same rules compareVersions uses.
        if (!parseVersion(info.version))
            json::fail(reader.pathOf("version"), "not a version number");
        const std::string page = reader.requireString("url");
        // StrictMode makes a malformed address invalid instead of being tolerantly corrected.
        info.releasePage = QUrl(QString::fromStdString(page), QUrl::StrictMode);
        // Only a web page is ever offered to the user.
        if (!info.releasePage.isValid() || info.releasePage.scheme() != QLatin1String("https") ||
            info.releasePage.host().isEmpty())
            json::fail(reader.pathOf("url"), "not an https address");
        return info;
    } catch (const DecodeError &e) {
        if (error)
            *error = e.what();
        return std::nullopt;
    }
}

QString UpdaterManager::builtInFeedURL()
{
    return QStringLiteral(QUILLPANE_UPDATE_FEED_URL);
}

UpdaterManager::UpdaterManager(QString feedURL, QString currentVersion, SecureURLSession &session,
                               QObject *parent)
    : UpdateChecker(parent)
    , m_feedURL(std::move(feedURL))
    , m_currentVersion(std::move(currentVersion))
    , m_session(&session)
{
    // Without a feed address, checking stays off for the manager's whole life, since check() never
    // runs to re-enable it.
    m_canCheckForUpdates = !m_feedURL.trimmed().isEmpty();
}

void UpdaterManager::checkForUpdates()
{
    check(true);
}

void UpdaterManager::checkInBackground()
{
    check(false);
}

void UpdaterManager::startAutomaticChecks(std::chrono::milliseconds interval)
{
    // Without a feed, no timer is created and no check is queued.
    if (m_feedURL.trimmed().isEmpty())
        return;
    // The timer is created once. Calling this again only restarts it with the new interval.
    if (!m_automaticChecks) {
        m_automaticChecks = new QTimer(this);
        connect(m_automaticChecks, &QTimer::timeout, this, &UpdaterManager::checkInBackground);
    }
    m_automaticChecks->start(interval);
    // Queues a first check through runLater, without waiting a whole interval.
    runLater(this, [this] { checkInBackground(); });
}

void UpdaterManager::check(bool userInitiated)
{
    // Ignores calls while a check is in flight, and after the borrowed session has been destroyed.
    if (!m_canCheckForUpdates || !m_session)
        return;
    // Blocks overlapping checks, whether from the timer or the user, until the reply arrives.
    setCanCheck(false);
    URLRequest request(QUrl(m_feedURL.trimmed()));
    request.setValue("application/json", "Accept");
    // The callback is tied to this manager as its context.
    m_session->data(request, this, [this, userInitiated](SecureURLResult result) {
        finishCheck();
        if (!result.ok()) {
            emit checkFailed(QString::fromStdString(localizedDescription(*result.error)), userInitiated);
            return;
        }
        // A reply without a response counts as status 0 and therefore fails.
        const int status = result.response ? result.response->statusCode : 0;
        if (status < 200 || status > 299) {
            emit checkFailed(QStringLiteral("The update feed answered with HTTP status %1").arg(status),
                             userInitiated);
            return;
        }
        std::string error;
        const auto info = parseReleaseFeed(result.data, &error);
        if (!info) {
            emit checkFailed(
                QStringLiteral("The update feed could not be read: %1").arg(QString::fromStdString(error)),
                userInitiated);
            return;
        }
        const auto order = compareVersions(m_currentVersion.toStdString(), info->version);
        // A current version that cannot be parsed yields nullopt, so it is reported as no update.
        if (order && *order < 0) {
            setUpdate(true, info->version, info->releasePage);
            emit updateFound(QString::fromStdString(info->version), info->releasePage, userInitiated);
        } else {
            setUpdate(false, std::nullopt, {});
            emit noUpdateFound(userInitiated);
        }
    });
}

void UpdaterManager::setCanCheck(bool value)
{
    // The change signal fires only on a real transition.
    if (m_canCheckForUpdates == value)
        return;
    m_canCheckForUpdates = value;
    emit canCheckForUpdatesChanged(value);
}

void UpdaterManager::finishCheck()
{
    m_lastUpdateCheck = QDateTime::currentDateTimeUtc();
    emit lastUpdateCheckChanged();
    setCanCheck(true);
}

void UpdaterManager::setUpdate(bool available, std::optional<std::string> version, QUrl page)
{
    // A new release page alone, with the same version and availability, updates the field but
    // emits nothing.
    const bool changed = m_isUpdateAvailable != available || m_availableVersion != version;
    m_isUpdateAvailable = available;
    m_availableVersion = std::move(version);
    m_releasePage = std::move(page);
    if (changed)
        emit updateStateChanged();
}

} // namespace quillpane
