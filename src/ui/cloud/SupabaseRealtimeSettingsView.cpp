/*
 * Builds the cloud sync settings pane and keeps it in step with the stored switch value, the login
 * state and the realtime connection. The constructor lays out six stacked sections once. refresh
 * then recomputes a CloudSyncPaneModel from inputs() and only shows, hides and fills widgets. A
 * user toggle goes through onSwitchToggled and an application-driven show through showEvent; both
 * hand a CloudSyncPaneReaction to react, which prints its log lines and then connects, disconnects
 * or unticks the switch. Connection state changes and token changes call refresh through signals.
 */
#include "ui/cloud/SupabaseRealtimeSettingsView.h"

#include "cloud/RealtimeConnectionControl.h"
#include "engine/SettingsKeys.h"
#include "engine/SettingsManager.h"
#include "model/ConsoleLog.h"
#include "platform/UserDefaults.h"
#include "ui/style/CardColors.h"
#include "ui/style/SymbolCatalog.h"
#include "ui/style/TextStyle.h"
#include "ui/widgets/ChromeDivider.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QProgressBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace quillpane {

namespace {

QLabel *textLabel(const QString &text, int pixels, QFont::Weight weight, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Plain text format shows text such as a connection error literally instead of as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(pixelFont(pixels, weight, label->font()));
    return label;
}

QLabel *secondaryLabel(const QString &text, int pixels, QFont::Weight weight, QWidget *parent)
{
    QLabel *label = textLabel(text, pixels, weight, parent);
    // The colour is resolved once, against the parent, at creation, so the parent must not be
    // null.
    setLabelColor(label, resolvedColor(systemColor(SystemColor::secondary), *parent));
    return label;
}

QLabel *symbolLabel(const char *name, SystemColor color, int pixels, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // The symbol is rendered at device pixels and tagged with the ratio: a 16-pixel symbol at
    // ratio 2 becomes a 32-pixel image shown at 16 logical pixels.
    const qreal scale = parent->devicePixelRatioF();
    QPixmap pixmap = QPixmap::fromImage(SymbolCatalog::image(name, qRound(pixels * scale),
                                                             resolvedColor(systemColor(color), *parent)));
    pixmap.setDevicePixelRatio(scale);
    label->setPixmap(pixmap);
    label->setFixedSize(pixels, pixels);
    return label;
}

QPixmap dot(const QColor &color, qreal scale)
{
    // Uses the same scaling as symbolLabel; the circle is drawn in logical coordinates 0 to 8 once
    // the ratio is set.
    QPixmap pixmap(qRound(8 * scale), qRound(8 * scale));
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0, 0, 8, 8));
    return pixmap;
}

// The orange rounded panel behind the sign-in notice.
class NoticePanel : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        // Orange at 10 percent opacity with 8-pixel corners, resolved against the panel on each
        // paint.
        painter.fillPath(shape, withAlpha(resolvedColor(systemColor(SystemColor::orange), *this), 0.1));
    }
};

// Wraps items in a horizontal row with no margins. Each item is reparented into the row, and the
// trailing stretch keeps the items packed at the left.
QWidget *row(QWidget *parent, int spacing, std::initializer_list<QWidget *> items, bool trailingStretch = true)
{
    auto *widget = new QWidget(parent);
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *item : items) {
        item->setParent(widget);
        layout->addWidget(item, 0, Qt::AlignVCenter);
    }
    if (trailingStretch)
        layout->addStretch(1);
    return widget;
}

} // namespace

SupabaseRealtimeSettingsView::SupabaseRealtimeSettingsView(RealtimeConnectionControl &realtime,
                                                           SettingsManager &settings, UserDefaults &defaults,
                                                           const HeaderFactory &makeHeader, QWidget *parent)
    : QWidget(parent)
    , m_realtime(realtime)
    , m_settings(settings)
    , m_defaults(defaults)
{
    // Six sections are stacked with 16 pixels between them; refresh decides which are visible.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    // 1. Header with the status badge.
    auto *header = new QWidget(this);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->addWidget(makeHeader(QStringLiteral("Cloud Sync")), 0, Qt::AlignVCenter);
    headerLayout->addStretch(1);
    m_badge = new QWidget(header);
    auto *badgeLayout = new QHBoxLayout(m_badge);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    badgeLayout->setSpacing(6);
    m_badgeDot = new QLabel(m_badge);
    // Matches the 8-pixel dot pixmap that refresh installs.
    m_badgeDot->setFixedSize(8, 8);
    m_badgeText = secondaryLabel(QString(), 11, QFont::Medium, m_badge);
    badgeLayout->addWidget(m_badgeDot, 0, Qt::AlignVCenter);
    badgeLayout->addWidget(m_badgeText, 0, Qt::AlignVCenter);
    headerLayout->addWidget(m_badge, 0, Qt::AlignVCenter);
    layout->addWidget(header);

    // 2. The switch with its two-line label.
    auto *switchRow = new QWidget(this);
    auto *switchLayout = new QHBoxLayout(switchRow);
    switchLayout->setContentsMargins(0, 0, 0, 0);
    auto *switchLabel = new QWidget(switchRow);
    auto *labelLayout = new QVBoxLayout(switchLabel);
    labelLayout->setContentsMargins(0, 0, 0, 0);
    labelLayout->setSpacing(2);
    labelLayout->addWidget(textLabel(QStringLiteral("Enable Cloud Sync"), 13, QFont::Medium, switchLabel));
    labelLayout->addWidget(
        secondaryLabel(QStringLiteral("Receive card updates in realtime"), 11, QFont::Normal, switchLabel));
    // A check box serves as the switch; its checked state is only a copy of the stored value.
    m_switch = new QCheckBox(switchRow);
    m_switch->setAccessibleName(QStringLiteral("Enable Cloud Sync"));
    switchLayout->addWidget(switchLabel, 1);
    switchLayout->addWidget(m_switch, 0, Qt::AlignVCenter);
    layout->addWidget(switchRow);

    // 3. Sign-in notice.
    m_signInNotice = new NoticePanel(this);
    auto *noticeLayout = new QHBoxLayout(m_signInNotice);
    noticeLayout->setContentsMargins(10, 10, 10, 10);
    noticeLayout->setSpacing(8);
    noticeLayout->addWidget(symbolLabel("person.crop.circle", SystemColor::orange, 16, m_signInNotice));
    auto *noticeText = new QWidget(m_signInNotice);
    auto *noticeTextLayout = new QVBoxLayout(noticeText);
    noticeTextLayout->setContentsMargins(0, 0, 0, 0);
    noticeTextLayout->setSpacing(2);
    noticeTextLayout->addWidget(textLabel(QStringLiteral("Sign in required"), 12, QFont::Medium, noticeText));
    noticeTextLayout->addWidget(secondaryLabel(QStringLiteral("Sign in to your account in Account settings"), 11,
                                               QFont::Normal, noticeText));
    noticeLayout->addWidget(noticeText);
    noticeLayout->addStretch(1);
    layout->addWidget(m_signInNotice);

    // 4. Divider and "Listening for updates".
    m_listening = new QWidget(this);
    auto *listeningLayout = new QVBoxLayout(m_listening);
    listeningLayout->setContentsMargins(0, 0, 0, 0);
    listeningLayout->setSpacing(16);
    listeningLayout->addWidget(new ChromeDivider(m_listening));
    listeningLayout->addWidget(row(m_listening, 8,
                                   { symbolLabel("checkmark.circle.fill", SystemColor::green, 14, m_listening),
                                     textLabel(QStringLiteral("Listening for updates"), 12, QFont::Medium,
                                               m_listening) }));
    layout->addWidget(m_listening);

    // 5. Connecting row.
    auto *progress = new QProgressBar(this);
    progress->setRange(0, 0); // indeterminate
    progress->setTextVisible(false);
    progress->setFixedSize(70, 8); // the indicator at 0.7
    m_connectingRow =
        row(this, 8, { progress, secondaryLabel(QStringLiteral("Connecting..."), 12, QFont::Normal, this) });
    layout->addWidget(m_connectingRow);

    // 6. Connection error, as plain text.
    m_errorText = textLabel(QString(), 11, QFont::Normal, this);
    m_errorText->setWordWrap(true);
    setLabelColor(m_errorText, resolvedColor(systemColor(SystemColor::red), *this));
    m_errorRow = row(this, 8, { symbolLabel("exclamationmark.triangle.fill", SystemColor::red, 14, this), m_errorText });
    layout->addWidget(m_errorRow);
    // The final stretch keeps the sections packed at the top.
    layout->addStretch(1);

    // refresh sets the box under a signal blocker, so its updates never reach onSwitchToggled; the
    // setChecked in react does reach it.
    connect(m_switch, &QCheckBox::toggled, this, &SupabaseRealtimeSettingsView::onSwitchToggled);
    connect(&m_realtime, &RealtimeConnectionControl::stateChanged, this, &SupabaseRealtimeSettingsView::refresh);
    connect(&m_settings, &SettingsManager::apiTokenChanged, this, &SupabaseRealtimeSettingsView::refresh);
    // Sets each section's visibility before the pane is first shown.
    refresh();
}

bool SupabaseRealtimeSettingsView::isEnabled() const
{
    // The stored setting, not the check box, holds the switch's real state.
    return m_defaults.boolValue(settingskeys::kSupabaseRealtimeEnabled);
}

CloudSyncPaneInputs SupabaseRealtimeSettingsView::inputs() const
{
    // The field order follows CloudSyncPaneInputs: enabled, logged in, connected, connecting,
    // error.
    return { isEnabled(), m_settings.isLoggedIn(), m_realtime.isConnected(), m_realtime.isConnecting(),
             m_realtime.connectionError() };
}

void SupabaseRealtimeSettingsView::refresh()
{
    m_model = CloudSyncPaneModel::make(inputs());
    {
        // Without the blocker, syncing the box would emit toggled, rewrite the setting and call
        // connect or disconnect again.
        const QSignalBlocker block(m_switch);
        m_switch->setChecked(isEnabled());
    }
    m_switch->setEnabled(m_model.switchEnabled);
    m_badge->setVisible(m_model.showBadge);
    // The dot is redrawn on each refresh because its colour follows badgeColor.
    m_badgeDot->setPixmap(dot(resolvedColor(systemColor(m_model.badgeColor), *this), devicePixelRatioF()));
    m_badgeText->setText(QString::fromStdString(m_model.badgeText));
    m_signInNotice->setVisible(m_model.showSignInNotice);
    m_listening->setVisible(m_model.showListening);
    m_connectingRow->setVisible(m_model.showConnectingRow);
    m_errorRow->setVisible(m_model.errorText.has_value());
    // value_or("") clears the label when there is no error, while the row itself is hidden.
    m_errorText->setText(QString::fromStdString(m_model.errorText.value_or("")));
}

void SupabaseRealtimeSettingsView::onSwitchToggled(bool enabled)
{
    // The value is stored before reacting, so the refresh below and any nested toggle read the new
    // value.
    m_defaults.setBool(settingskeys::kSupabaseRealtimeEnabled, enabled);
    // When a signed-out user ticks the switch, true is stored and the reaction unticks it. The
    // nested call then stores false, logs, calls disconnect and refreshes, and after that this
    // outer refresh runs with false stored.
    react(onSwitchChange(enabled, m_settings.isLoggedIn()));
    refresh();
}

void SupabaseRealtimeSettingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimized window; only a
    // show requested by the application counts as the pane appearing.
    if (!event->spontaneous())
        react(onPaneAppear(inputs()));
}

void SupabaseRealtimeSettingsView::react(const CloudSyncPaneReaction &reaction)
{
    // Log lines are printed before the call is made, in the order the reaction lists them.
    for (const std::string &line : reaction.logLines)
        printLine(line);
    switch (reaction.call) {
    case CloudSyncPaneReaction::Call::none:
        break;
    case CloudSyncPaneReaction::Call::connect:
        m_realtime.connect();
        break;
    case CloudSyncPaneReaction::Call::disconnect:
        m_realtime.disconnect();
        break;
    case CloudSyncPaneReaction::Call::switchOff:
        // A change of its own: the handler runs again with false.
        m_switch->setChecked(false);
        break;
    }
}

} // namespace quillpane

#include "SupabaseRealtimeSettingsView.moc"
