#include "ui/main/MainWindowChrome.h"

#include "app/StatusBarManager.h"
#include "ui/style/SymbolCatalog.h"
#include "engine/CardPullEngine.h"
#include "engine/SettingsManager.h"
#include "platform/AppNotificationCenter.h"
#include "app/UpdaterManager.h"
#include "ui/style/TextStyle.h"

#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#ifndef QUILLPANE_WEBSITE_URL
#define QUILLPANE_WEBSITE_URL ""
#endif
#ifndef QUILLPANE_PHONE_APP_URL
#define QUILLPANE_PHONE_APP_URL ""
#endif

namespace quillpane {

const std::vector<EmptyStateFeatureRow> &emptyStateFeatureRows()
{
    static const std::vector<EmptyStateFeatureRow> rows {
        { "antenna.radiowaves.left.and.right", "Pull data from any API, CLI command, or MCP server" },
        { "rectangle.3.group", "Show data in cards, menu bar, and notifications" },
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

namespace {

AdaptiveColor fixed(const QColor &color)
{
    return AdaptiveColor { color, color };
}

void openIfPresent(const std::optional<QUrl> &url)
{
    if (url)
        QDesktopServices::openUrl(*url);
}

// One symbol centred in a fixed frame.
class ChromeSymbol : public QWidget
{
public:
    ChromeSymbol(std::string name, int symbolPixels, QSize frame, AdaptiveColor color, double opacity,
                 QWidget *parent)
        : QWidget(parent)
        , m_name(std::move(name))
        , m_symbolPixels(symbolPixels)
        , m_color(color)
        , m_opacity(opacity)
    {
        setFixedSize(frame);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const double side = m_symbolPixels;
        const QRectF square((width() - side) / 2, (height() - side) / 2, side, side);
        SymbolCatalog::paint(painter, square, m_name, withAlpha(resolvedColor(m_color, *this), m_opacity));
    }

private:
    std::string m_name;
    int m_symbolPixels;
    AdaptiveColor m_color;
    double m_opacity;
};

QWidget *padded(QWidget *child, QMargins margins, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(margins);
    layout->addWidget(child);
    return box;
}

} // namespace

// ---------------------------------------------------------------------------------------------

ChromeDivider::ChromeDivider(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ChromeDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), resolvedColor(systemColor(SystemColor::separator), *this));
}

// ---------------------------------------------------------------------------------------------

ChromeButton::ChromeButton(const QString &text, Look look, QWidget *parent)
    : QAbstractButton(parent)
    , m_look(std::move(look))
{
    setText(text);
    setFocusPolicy(Qt::NoFocus);
    if (m_look.handCursor)
        setCursor(Qt::PointingHandCursor);
    if (m_look.trailingAtEdge)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    else
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont ChromeButton::textFont() const
{
    return pixelFont(m_look.textPixelSize, m_look.textWeight, font());
}

QSize ChromeButton::sizeHint() const
{
    const QFontMetrics metrics(textFont());
    int width = metrics.horizontalAdvance(text());
    int height = metrics.height();
    if (!m_look.leadingSymbol.empty()) {
        width += m_look.leadingSymbolSize + m_look.spacing;
        height = std::max(height, m_look.leadingSymbolSize);
    }
    if (!m_look.trailingSymbol.empty()) {
        width += m_look.trailingSymbolSize + m_look.spacing;
        height = std::max(height, m_look.trailingSymbolSize);
    }
    return QSize(width + m_look.padding.left() + m_look.padding.right(),
                 height + m_look.padding.top() + m_look.padding.bottom());
}

QSize ChromeButton::minimumSizeHint() const
{
    return sizeHint();
}

bool ChromeButton::hitButton(const QPoint &pos) const
{
    if (m_look.paddingTakesClick)
        return rect().contains(pos);
    return rect().marginsRemoved(m_look.padding).contains(pos);
}

void ChromeButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double pressedDim = isDown() ? 0.7 : 1.0;

    if (m_look.fill != Fill::none) {
        const QColor fill =
            withAlpha(resolvedColor(m_look.fillColor, *this), m_look.fillOpacity * pressedDim);
        const QRectF area(rect());
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        switch (m_look.fill) {
        case Fill::rect:
            painter.drawRect(area);
            break;
        case Fill::rounded:
            painter.drawRoundedRect(area, 6, 6);
            break;
        case Fill::capsule:
            painter.drawRoundedRect(area, area.height() / 2, area.height() / 2);
            break;
        case Fill::none:
            break;
        }
    }

    const QColor foreground =
        withAlpha(resolvedColor(m_look.foreground, *this), m_look.foregroundOpacity * pressedDim);
    const QRect inner = rect().marginsRemoved(m_look.padding);
    const QFont font = textFont();
    const QFontMetrics metrics(font);
    const int textWidth = metrics.horizontalAdvance(text());
    // Content is centred as a group, except that an edge-bound trailing symbol sits at the right.
    int contentWidth = textWidth;
    if (!m_look.leadingSymbol.empty())
        contentWidth += m_look.leadingSymbolSize + m_look.spacing;
    if (!m_look.trailingSymbol.empty() && !m_look.trailingAtEdge)
        contentWidth += m_look.trailingSymbolSize + m_look.spacing;
    double x = m_look.trailingAtEdge ? inner.left() : inner.left() + (inner.width() - contentWidth) / 2.0;
    const double midY = inner.top() + inner.height() / 2.0;

    if (!m_look.leadingSymbol.empty()) {
        const double side = m_look.leadingSymbolSize;
        SymbolCatalog::paint(painter, QRectF(x, midY - side / 2, side, side), m_look.leadingSymbol,
                             foreground);
        x += side + m_look.spacing;
    }
    painter.setFont(font);
    painter.setPen(foreground);
    painter.drawText(QRectF(x, inner.top(), textWidth + 1, inner.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
    x += textWidth + m_look.spacing;
    if (!m_look.trailingSymbol.empty()) {
        const double side = m_look.trailingSymbolSize;
        if (m_look.trailingAtEdge)
            x = inner.right() + 1 - side;
        SymbolCatalog::paint(painter, QRectF(x, midY - side / 2, side, side), m_look.trailingSymbol,
                             foreground);
    }
}

// ---------------------------------------------------------------------------------------------

namespace {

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

SessionExpiredBanner::SessionExpiredBanner(QWidget *parent)
    : SessionExpiredBanner(SettingsManager::shared(), parent)
{
}

SessionExpiredBanner::SessionExpiredBanner(SettingsManager &settings, QWidget *parent)
    : ChromeButton(QStringLiteral("Session expired \u2014 sign in to sync"), bannerLook(), parent)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("sessionExpiredBanner"));
    // The settings window's own opener, without hiding the main window.
    connect(this, &QAbstractButton::clicked, this, [] {
        AppNotificationCenter::defaultCenter().post(QString::fromLatin1(openSettingsNotification));
    });
    connect(&m_settings, &SettingsManager::apiTokenChanged, this, &SessionExpiredBanner::refresh);
    connect(&m_settings, &SettingsManager::isSessionValidChanged, this, &SessionExpiredBanner::refresh);
    refresh();
}

void SessionExpiredBanner::refresh()
{
    setVisible(isSessionExpiredBannerShown(m_settings.isLoggedIn(), m_settings.isSessionValid()));
}

// ---------------------------------------------------------------------------------------------

namespace {

// Icon and caption; the caption's secondary colour follows the window's light or dark palette.
class FeatureRow : public QWidget
{
public:
    FeatureRow(const EmptyStateFeatureRow &row, QWidget *parent)
        : QWidget(parent)
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        const QFontMetrics caption(pixelFont(10, QFont::Normal, font()));
        layout->addWidget(new ChromeSymbol(row.icon, 12, QSize(16, std::max(12, caption.height())),
                                           systemColor(SystemColor::blue), 0.8, this),
                          0, Qt::AlignTop);
        m_text = new QLabel(QString::fromStdString(row.text), this);
        m_text->setTextFormat(Qt::PlainText);
        m_text->setFont(pixelFont(10, QFont::Normal, m_text->font()));
        layout->addWidget(m_text, 0, Qt::AlignTop);
        layout->addStretch();
        applyColors();
    }

protected:
    void changeEvent(QEvent *event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::PaletteChange)
            applyColors();
    }

private:
    void applyColors()
    {
        const QColor color = resolvedColor(systemColor(SystemColor::secondary), *this);
        if (m_text->palette().color(QPalette::WindowText) == color)
            return;
        setLabelColor(m_text, color);
    }

    QLabel *m_text;
};

} // namespace

EmptyStateView::EmptyStateView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("emptyState"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 0, 20, 0);
    column->setSpacing(16);
    column->addStretch();

    column->addWidget(
        new ChromeSymbol("rectangle.grid.2x2", 40, QSize(44, 44), systemColor(SystemColor::blue), 0.8, this),
        0, Qt::AlignHCenter);

    auto *headline = new QLabel(QStringLiteral("Display any data, anywhere"), this);
    headline->setTextFormat(Qt::PlainText);
    headline->setFont(pixelFont(13, QFont::DemiBold, headline->font()));
    column->addWidget(headline, 0, Qt::AlignHCenter);

    auto *features = new QWidget(this);
    features->setObjectName(QStringLiteral("featureRows"));
    auto *featureColumn = new QVBoxLayout(features);
    featureColumn->setContentsMargins(0, 4, 0, 4);
    featureColumn->setSpacing(8);
    for (const EmptyStateFeatureRow &row : emptyStateFeatureRows())
        featureColumn->addWidget(new FeatureRow(row, features));
    features->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    column->addWidget(features, 0, Qt::AlignHCenter);

    column->addWidget(padded(new ChromeDivider(this), QMargins(8, 0, 8, 0), this));

    ChromeButton::Look prominent;
    prominent.leadingSymbol = "plus.circle.fill";
    prominent.leadingSymbolSize = 13;
    prominent.padding = QMargins(10, 4, 10, 4);
    prominent.foreground = fixed(Qt::white);
    prominent.fill = ChromeButton::Fill::rounded;
    prominent.fillColor = systemColor(SystemColor::blue);
    m_addCard = new ChromeButton(QStringLiteral("Add Card"), prominent, this);
    m_addCard->setObjectName(QStringLiteral("addCardButton"));
    connect(m_addCard, &QAbstractButton::clicked, this, [this] {
        if (m_onAddCard)
            m_onAddCard();
    });
    column->addWidget(m_addCard, 0, Qt::AlignHCenter);

    ChromeButton::Look bordered;
    bordered.leadingSymbol = "sparkles";
    bordered.leadingSymbolSize = 13;
    bordered.padding = QMargins(10, 4, 10, 4);
    bordered.foreground = systemColor(SystemColor::secondary);
    bordered.fill = ChromeButton::Fill::rounded;
    bordered.fillColor = systemColor(SystemColor::gray);
    bordered.fillOpacity = 0.18;
    m_loadSamples = new ChromeButton(QStringLiteral("Load Sample Cards"), bordered, this);
    m_loadSamples->setObjectName(QStringLiteral("loadSampleCardsButton"));
    connect(m_loadSamples, &QAbstractButton::clicked, this, [this] {
        if (m_onLoadSampleCards) {
            m_onLoadSampleCards();
            return;
        }
        CardPullEngine &engine = CardPullEngine::shared();
        engine.addDefaultScriptCards();
        engine.loadSampleCards();
    });
    column->addWidget(m_loadSamples, 0, Qt::AlignHCenter);

    column->addWidget(padded(new ChromeDivider(this), QMargins(8, 0, 8, 0), this));

    ChromeButton::Look link;
    link.leadingSymbol = "iphone";
    link.leadingSymbolSize = 12;
    link.textPixelSize = 10;
    link.trailingSymbol = "arrow.up.right";
    link.trailingSymbolSize = 10;
    link.foreground = systemColor(SystemColor::secondary);
    link.handCursor = true;
    m_phoneLink = new ChromeButton(QStringLiteral("Also available on iPhone"), link, this);
    m_phoneLink->setObjectName(QStringLiteral("phoneAppLink"));
    connect(m_phoneLink, &QAbstractButton::clicked, this, [] { openIfPresent(phoneAppURL()); });
    column->addWidget(m_phoneLink, 0, Qt::AlignHCenter);

    column->addStretch();
}

// ---------------------------------------------------------------------------------------------

class StatusDot : public QWidget
{
public:
    explicit StatusDot(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("statusDot"));
        setFixedSize(6, 6);
    }
    void setColor(SystemColor color)
    {
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(resolvedColor(systemColor(m_color), *this));
        painter.drawEllipse(QRectF(rect()));
    }

private:
    SystemColor m_color = SystemColor::gray;
};

namespace {

ChromeButton::Look footerSideLook(std::string symbol, bool paddingTakesClick)
{
    ChromeButton::Look look;
    look.leadingSymbol = std::move(symbol);
    look.leadingSymbolSize = 13;
    look.padding = QMargins(12, 8, 12, 8);
    look.foreground = systemColor(SystemColor::secondary);
    look.paddingTakesClick = paddingTakesClick;
    look.handCursor = true;
    return look;
}

} // namespace

MainWindowFooter::MainWindowFooter(QWidget *parent)
    : MainWindowFooter(SettingsManager::shared(), UpdaterManager::shared(), parent)
{
}

MainWindowFooter::MainWindowFooter(SettingsManager &settings, UpdaterManager &updater, QWidget *parent)
    : QWidget(parent)
    , m_settingsManager(settings)
    , m_updater(updater)
{
    setObjectName(QStringLiteral("footer"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);

    m_settings = new ChromeButton(QStringLiteral("Settings"), footerSideLook("gear", false), this);
    m_settings->setObjectName(QStringLiteral("settingsButton"));
    connect(m_settings, &QAbstractButton::clicked, this, [] {
        if (StatusBarManager *bar = StatusBarManager::shared())
            bar->hideWindowThenOpenSettings();
    });
    row->addWidget(m_settings);
    row->addStretch();

    auto *middle = new QHBoxLayout;
    middle->setSpacing(6);
    m_dot = new StatusDot(this);
    middle->addWidget(m_dot, 0, Qt::AlignVCenter);

    ChromeButton::Look version;
    version.textPixelSize = 11;
    version.foreground = systemColor(SystemColor::secondary);
    version.foregroundOpacity = 0.6;
    version.handCursor = true;
    m_version = new ChromeButton(versionLabelText(), version, this);
    m_version->setObjectName(QStringLiteral("versionButton"));
    connect(m_version, &QAbstractButton::clicked, this, [] { openIfPresent(websiteURL()); });
    middle->addWidget(m_version, 0, Qt::AlignVCenter);

    ChromeButton::Look capsule;
    capsule.textPixelSize = 10;
    capsule.textWeight = QFont::Medium;
    capsule.padding = QMargins(8, 3, 8, 3);
    capsule.foreground = fixed(Qt::white);
    capsule.fill = ChromeButton::Fill::capsule;
    capsule.fillColor = systemColor(SystemColor::blue);
    m_update = new ChromeButton(QStringLiteral("Update"), capsule, this);
    m_update->setObjectName(QStringLiteral("updateButton"));
    connect(m_update, &QAbstractButton::clicked, &m_updater, &UpdaterManager::checkForUpdates);
    middle->addWidget(m_update, 0, Qt::AlignVCenter);
    row->addLayout(middle);
    row->addStretch();

    m_hide = new ChromeButton(QStringLiteral("Hide"), footerSideLook("chevron.down", true), this);
    m_hide->setObjectName(QStringLiteral("hideButton"));
    connect(m_hide, &QAbstractButton::clicked, this, [] {
        // Hides an adopted, shown window; otherwise nothing happens.
        if (StatusBarManager *bar = StatusBarManager::shared())
            bar->hideMainWindow();
    });
    row->addWidget(m_hide);

    connect(&m_settingsManager, &SettingsManager::apiTokenChanged, this, &MainWindowFooter::refresh);
    connect(&m_settingsManager, &SettingsManager::isSessionValidChanged, this, &MainWindowFooter::refresh);
    connect(&m_updater, &UpdaterManager::updateStateChanged, this, &MainWindowFooter::refresh);
    refresh();
}

void MainWindowFooter::refresh()
{
    m_model = footerModel(m_settingsManager.isLoggedIn(), m_settingsManager.isSessionValid(),
                          m_updater.isUpdateAvailable(), versionLabelText());
    m_dot->setColor(m_model.statusDot);
    m_version->setText(m_model.versionText);
    m_update->setVisible(m_model.showsUpdateButton);
}

void MainWindowFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), resolvedColor(systemColor(SystemColor::controlBackground), *this));
}

} // namespace quillpane
