/*
 * Builds the main window's footer row: Settings on the left, Hide on the right, and a centred
 * group between two stretches holding the account dot, the version button and the Update capsule.
 * refresh turns the settings manager's and update checker's state into a FooterModel, then applies
 * it to the dot, the version text and the capsule's visibility. The constructor runs refresh once
 * and connects it to the token, session and update-state signals, so the footer follows them.
 * Settings and updater are held by reference and must outlive the footer.
 */
#include "ui/main/MainWindowFooter.h"

#include "engine/SettingsManager.h"
#include "platform/UpdateChecker.h"
#include "ui/style/CardColors.h"
#include "ui/widgets/ChromeButton.h"

#include <QHBoxLayout>
#include <QPainter>

namespace quillpane {

// Defined outside the anonymous namespace because the header forward-declares StatusDot for the
// footer's member pointer.
class StatusDot : public QWidget
{
    Q_OBJECT
public:
    explicit StatusDot(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("statusDot"));
        // drawEllipse over the whole fixed 6 by 6 rectangle makes a 6 pixel circle.
        setFixedSize(6, 6);
    }
    void setColor(SystemColor color)
    {
        m_color = color;
        // Schedules a repaint, so the new colour shows without waiting for other changes.
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Resolved on each paint, so the dot follows the light or dark palette.
        painter.setBrush(resolvedColor(systemColor(m_color), *this));
        painter.drawEllipse(QRectF(rect()));
    }

private:
    SystemColor m_color = SystemColor::gray;
};

namespace {

// Settings and Hide share this look; they differ only in symbol and in paddingTakesClick, which
// Settings passes as false and Hide as true.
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

MainWindowFooter::MainWindowFooter(SettingsManager &settings, UpdateChecker &updater, Actions actions,
                                   QWidget *parent)
    : QWidget(parent)
    , m_settingsManager(settings)
    , m_updater(updater)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("footer"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);

    m_settings = new ChromeButton(QStringLiteral("Settings"), footerSideLook("gear", false), this);
    m_settings->setObjectName(QStringLiteral("settingsButton"));
    // The action is checked at click time; an empty one makes the button do nothing.
    connect(m_settings, &QAbstractButton::clicked, this, [this] {
        if (m_actions.hideWindowThenOpenSettings)
            m_actions.hideWindowThenOpenSettings();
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
    // The website is looked up on each click; with no website or a null opener, nothing opens.
    connect(m_version, &QAbstractButton::clicked, this, [this] { openIfPresent(m_actions.opener, websiteURL()); });
    middle->addWidget(m_version, 0, Qt::AlignVCenter);

    ChromeButton::Look capsule;
    capsule.textPixelSize = 10;
    capsule.textWeight = QFont::Medium;
    capsule.padding = QMargins(8, 3, 8, 3);
    // White in both palettes, so the text reads on the blue capsule.
    capsule.foreground = AdaptiveColor { Qt::white, Qt::white };
    capsule.fill = ChromeButton::Fill::capsule;
    capsule.fillColor = systemColor(SystemColor::blue);
    m_update = new ChromeButton(QStringLiteral("Update"), capsule, this);
    m_update->setObjectName(QStringLiteral("updateButton"));
    // Clicking calls the updater's checkForUpdates directly, with no callback in between.
    connect(m_update, &QAbstractButton::clicked, &m_updater, &UpdateChecker::checkForUpdates);
    middle->addWidget(m_update, 0, Qt::AlignVCenter);
    // The group sits between two stretches, so it stays centred however wide the side buttons are.
    row->addLayout(middle);
    row->addStretch();

    m_hide = new ChromeButton(QStringLiteral("Hide"), footerSideLook("chevron.down", true), this);
    m_hide->setObjectName(QStringLiteral("hideButton"));
    connect(m_hide, &QAbstractButton::clicked, this, [this] {
        if (m_actions.hideWindow)
            m_actions.hideWindow();
    });
    row->addWidget(m_hide);

    connect(&m_settingsManager, &SettingsManager::apiTokenChanged, this, &MainWindowFooter::refresh);
    connect(&m_settingsManager, &SettingsManager::isSessionValidChanged, this, &MainWindowFooter::refresh);
    connect(&m_updater, &UpdateChecker::updateStateChanged, this, &MainWindowFooter::refresh);
    // Runs once so the dot, label and capsule are right before any signal arrives.
    refresh();
}

void MainWindowFooter::refresh()
{
    m_model = footerModel(m_settingsManager.isLoggedIn(), m_settingsManager.isSessionValid(),
                          m_updater.isUpdateAvailable(), versionLabelText());
    m_dot->setColor(m_model.statusDot);
    m_version->setText(m_model.versionText);
    // The capsule is hidden unless an update is available.
    m_update->setVisible(m_model.showsUpdateButton);
}

void MainWindowFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Fills the whole footer with the control background, resolved on each paint so it follows the
    // palette.
    painter.fillRect(rect(), resolvedColor(systemColor(SystemColor::controlBackground), *this));
}

} // namespace quillpane

#include "MainWindowFooter.moc"
