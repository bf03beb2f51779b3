#pragma once

// What frames the main window's card list: the session-expired banner above it, the welcome
// shown instead of it while there are no cards, and the footer below it. What each region
// shows is worked out by the plain functions first; the widgets only paint that.

#include "ui/style/CardColors.h"

#include <QAbstractButton>
#include <QMargins>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

class SettingsManager;
class UpdaterManager;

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

struct FooterModel
{
    SystemColor statusDot = SystemColor::gray;
    QString versionText;
    bool showsUpdateButton = false;

    bool operator==(const FooterModel &) const = default;
};

FooterModel footerModel(bool isLoggedIn, bool isSessionValid, bool isUpdateAvailable,
                        const QString &versionText);

// A borderless button of this window's chrome: an optional symbol, a text, an optional
// trailing symbol, painted on an optional fill. Everything it shows is fixed text.
// A one-point line in the separator colour across the offered width.
class ChromeDivider : public QWidget
{
public:
    explicit ChromeDivider(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

class ChromeButton : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Fill { none, rect, rounded, capsule };

    struct Look
    {
        std::string leadingSymbol;
        int leadingSymbolSize = 0;
        int textPixelSize = 13;
        QFont::Weight textWeight = QFont::Normal;
        std::string trailingSymbol;
        int trailingSymbolSize = 0;
        int spacing = 6;
        QMargins padding;
        // The trailing symbol goes to the right edge (the banner spans the window's width).
        bool trailingAtEdge = false;
        AdaptiveColor foreground;
        double foregroundOpacity = 1.0;
        Fill fill = Fill::none;
        AdaptiveColor fillColor;
        double fillOpacity = 1.0;
        // False: only the area inside the padding takes clicks; the padding still shows the
        // hand cursor.
        bool paddingTakesClick = true;
        bool handCursor = false;
    };

    ChromeButton(const QString &text, Look look, QWidget *parent = nullptr);

    const Look &look() const { return m_look; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    QFont textFont() const;

    Look m_look;
};

// Orange strip at the top of the window; a click opens the settings window. Shows and hides
// itself as the account's token and session validity change.
class SessionExpiredBanner : public ChromeButton
{
    Q_OBJECT

public:
    explicit SessionExpiredBanner(QWidget *parent = nullptr);
    SessionExpiredBanner(SettingsManager &settings, QWidget *parent = nullptr);

private:
    void refresh();

    SettingsManager &m_settings;
};

// The welcome shown instead of the card list while there are no cards at all.
class EmptyStateView : public QWidget
{
    Q_OBJECT

public:
    explicit EmptyStateView(QWidget *parent = nullptr);

    // "Add Card": opens the add-card sheet of the view that shows this one.
    void setOnAddCard(std::function<void()> onAddCard) { m_onAddCard = std::move(onAddCard); }
    // "Load Sample Cards": by default the shared pull engine adds the default script cards,
    // then the six samples; a view on another card store supplies its own.
    void setOnLoadSampleCards(std::function<void()> onLoad) { m_onLoadSampleCards = std::move(onLoad); }

    ChromeButton *addCardButton() const { return m_addCard; }
    ChromeButton *loadSampleCardsButton() const { return m_loadSamples; }
    ChromeButton *phoneAppLink() const { return m_phoneLink; }

private:
    std::function<void()> m_onAddCard;
    std::function<void()> m_onLoadSampleCards;
    ChromeButton *m_addCard;
    ChromeButton *m_loadSamples;
    ChromeButton *m_phoneLink;
};

class StatusDot;

// Settings, the account dot, the version label, the Update capsule while an update is
// available, and Hide.
class MainWindowFooter : public QWidget
{
    Q_OBJECT

public:
    explicit MainWindowFooter(QWidget *parent = nullptr);
    MainWindowFooter(SettingsManager &settings, UpdaterManager &updater, QWidget *parent = nullptr);

    const FooterModel &model() const { return m_model; }
    ChromeButton *settingsButton() const { return m_settings; }
    ChromeButton *versionButton() const { return m_version; }
    ChromeButton *updateButton() const { return m_update; }
    ChromeButton *hideButton() const { return m_hide; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    SettingsManager &m_settingsManager;
    UpdaterManager &m_updater;
    FooterModel m_model;
    ChromeButton *m_settings;
    StatusDot *m_dot;
    ChromeButton *m_version;
    ChromeButton *m_update;
    ChromeButton *m_hide;
};

} // namespace quillpane
