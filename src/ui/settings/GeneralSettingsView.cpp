/*
 * Builds the General settings page as a scrolling column of cards (appearance, startup, data,
 * defaults, weather, keyboard shortcuts) followed by the push server and the two agent hook
 * sections. Each control writes straight to SettingsManager, ThemeManager or GlobalShortcuts.
 * refresh() then reads every value back into the controls, and the settings' change signals call
 * it too, so the page follows changes made elsewhere. The switches are kept in m_switches in
 * creation order, and refresh() pairs them by index with a fixed list of values, so the two orders
 * must stay the same. ShortcutRecorder takes care of recording one global key combination on its
 * own.
 */
#include "ui/settings/GeneralSettingsView.h"

#include "engine/SettingsManager.h"
#include "platform/GlobalShortcuts.h"
#include "platform/RunLater.h"
#include "sources/ScriptExecutor.h"
#include "ui/settings/SettingsRows.h"
#include "ui/settings/SettingsTexts.h"
#include "ui/style/ThemeManager.h"
#include "ui/widgets/ChromeDivider.h"
#include "ui/widgets/SegmentedControl.h"
#include "ui/widgets/SettingsCard.h"
#include "ui/widgets/SettingsCardHeader.h"
#include "ui/widgets/SwitchToggle.h"
#include "ui/widgets/ToneLabel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace quillpane {

// Decides whether a single combination may serve as a global shortcut. Modifier keys pressed alone
// and unknown keys are refused. Any function key from F1 to F35 passes even with no modifier.
// Every other key needs Control, Alt or Meta: for example F5 or Ctrl+Shift+K pass, but Shift+A
// fails, because Shift is not among the three.
bool isGlobalCombination(const QKeyCombination &combination)
{
    const Qt::Key key = combination.key();
    if (key == Qt::Key_unknown || key == 0 || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
        || key == Qt::Key_Shift || key == Qt::Key_Super_L || key == Qt::Key_Super_R)
        return false;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return true;
    return (combination.keyboardModifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
}

QString shortcutOption(const std::string &name)
{
    // The floating-panels name maps to its own command line; every other name falls back to the
    // main-window toggle.
    return name == shortcuts::kToggleFloatingPanels ? QStringLiteral("quillpane --toggle-floating-panels")
                                                    : QStringLiteral("quillpane --toggle-main-window");
}

ShortcutRecorder::ShortcutRecorder(GlobalShortcuts &shortcuts, std::string name, QWidget *parent)
    : QKeySequenceEdit(parent)
    , m_shortcuts(shortcuts)
    , m_name(std::move(name))
{
    setObjectName(QString::fromStdString(m_name) + QStringLiteral("-recorder"));
    showStored();
    // When the session offers no global shortcuts, the recorder is disabled and its tooltip names
    // the command line to bind by hand.
    if (!m_shortcuts.isAvailable()) {
        setEnabled(false);
        setToolTip(QStringLiteral("Global shortcuts are not available in this session. Bind a desktop shortcut to "
                                  "\"%1\" instead.")
                       .arg(shortcutOption(m_name)));
    }
    // One combination: any typed after the first are dropped.
    connect(this, &QKeySequenceEdit::keySequenceChanged, this, [this](const QKeySequence &sequence) {
        // Keeps only the first combination, for example Ctrl+K then Ctrl+L becomes Ctrl+K.
        if (sequence.count() > 1)
            setKeySequence(QKeySequence(sequence[0]));
    });
    connect(this, &QKeySequenceEdit::editingFinished, this, &ShortcutRecorder::store);
}

void ShortcutRecorder::showStored()
{
    setKeySequence(QKeySequence::fromString(QString::fromStdString(m_shortcuts.combination(m_name)),
                                            QKeySequence::PortableText));
}

void ShortcutRecorder::store()
{
    const QKeySequence sequence = keySequence();
    // An empty or refused combination is not stored; the field goes back to showing what is
    // stored.
    if (sequence.isEmpty() || !isGlobalCombination(sequence[0])) {
        showStored();
        return;
    }
    // Stored in PortableText form, the same form showStored() parses, and written only when it
    // differs from the stored text, so finishing an edit unchanged writes nothing.
    const std::string text = QKeySequence(sequence[0]).toString(QKeySequence::PortableText).toStdString();
    if (text != m_shortcuts.combination(m_name))
        m_shortcuts.setCombination(m_name, text);
}

namespace {

QWidget *section(const QString &title, QVBoxLayout *&content, QWidget *parent)
{
    // settingsSection fills `content` with the card's inner layout; the header then goes in as its
    // first row, and callers keep adding to the same `content`.
    SettingsCard *card = settingsSection(content, 16, parent);
    content->addWidget(new SettingsCardHeader(title, content->parentWidget()));
    return card;
}

// A label, a control and a note, 8 apart.
void labelled(QVBoxLayout *content, const QString &label, QWidget *control, const QString &note)
{
    auto *group = new QVBoxLayout;
    group->setSpacing(8);
    // The label and note are parented to the control's parent, so the control must already have
    // the card's content widget as its parent.
    group->addWidget(fieldLabel(label, control->parentWidget()));
    group->addWidget(control);
    group->addWidget(noteLabel(note, 11, control->parentWidget()));
    content->addLayout(group);
}

} // namespace

SwitchRow *GeneralSettingsView::addSwitch(QLayout *layout, QWidget *parent, const QString &title,
                                          const QString &description, void (SettingsManager::*set)(bool))
{
    auto *row = new SwitchRow(title, description, parent);
    // The settings are captured apart from `this`: UBSan misreads a member reached through
    // `this` in a closure that also holds a member-function pointer.
    SettingsManager &settings = m_services.settings;
    connect(row, &SwitchRow::flipped, this, [this, &settings, set](bool on) {
        (settings.*set)(on);
        // refresh() runs after the setter so the row shows the stored value, which also corrects
        // the row if the setter did not take the new value.
        refresh();
    });
    layout->addWidget(row);
    // The position in m_switches is the index refresh() uses to pick this row's value.
    m_switches.push_back(row);
    return row;
}

QWidget *GeneralSettingsView::shortcutRow(const char *name, ShortcutRecorder *&recorder, QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(fieldLabel(QStringLiteral("Shortcut:"), line));
    row->addStretch();
    // The recorder reads its stored combination and checks availability as it is built, so
    // shortcuts must be ready before the page is.
    recorder = new ShortcutRecorder(m_services.shortcuts, name, line);
    recorder->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    recorder->setFixedWidth(180);
    row->addWidget(recorder);
    return line;
}

GeneralSettingsView::GeneralSettingsView(const Services &services, QWidget *parent)
    : QScrollArea(parent)
    , m_services(services)
{
    setObjectName(QStringLiteral("general-settings"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *page = new QWidget;
    page->setAutoFillBackground(true);
    page->setBackgroundRole(QPalette::Base);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(24);
    SettingsManager &settings = m_services.settings;

    QVBoxLayout *content = nullptr;
    column->addWidget(section(QStringLiteral("Appearance"), content, page));
    QStringList themes;
    for (AppearanceMode mode : allAppearanceModes)
        themes << QString::fromLatin1(mode == AppearanceMode::system ? "System"
                                          : mode == AppearanceMode::light ? "Light"
                                                                          : "Dark");
    m_theme = new SegmentedControl(themes, content->parentWidget());
    m_theme->setObjectName(QStringLiteral("theme-picker"));
    m_theme->setSymbols({ "circle.lefthalf.filled", "sun.max.fill", "moon.fill" });
    // Assigned on the next turn of the event loop, after the click has been handled.
    connect(m_theme, &SegmentedControl::activated, this, [theme = QPointer<ThemeManager>(&m_services.theme)](int index) {
        // An out-of-range index is ignored; nothing is assigned and refresh() is not called.
        if (index < 0 || index >= int(allAppearanceModes.size()))
            return;
        const AppearanceMode mode = allAppearanceModes[std::size_t(index)];
        // The guarded pointer lets the deferred call skip silently if the theme manager is gone by
        // then.
        runLater(theme, [theme, mode] {
            if (theme)
                theme->setAppearanceMode(mode);
        });
    });
    // The segment selection comes back through this signal once the theme changes.
    connect(&m_services.theme, &ThemeManager::appearanceModeChanged, this, &GeneralSettingsView::refresh);
    labelled(content, QStringLiteral("Theme"), m_theme, QStringLiteral("Choose how Quillpane appears on your computer"));

    column->addWidget(section(QStringLiteral("Startup"), content, page));
    QWidget *startup = content->parentWidget();
    addSwitch(content, startup, QStringLiteral("Launch at Login"),
              QStringLiteral("Automatically start Quillpane when you log in"), &SettingsManager::setLaunchAtLogin);
    content->addWidget(new ChromeDivider(startup));
    addSwitch(content, startup, QStringLiteral("Show in Taskbar"),
              QStringLiteral("Show app icon in the taskbar and window switcher"), &SettingsManager::setShowInDock);
    content->addWidget(new ChromeDivider(startup));
    addSwitch(content, startup, QStringLiteral("Hide on Click Outside"),
              QStringLiteral("Automatically hide the popup when you click outside it"),
              &SettingsManager::setHideOnClickOutside);
    content->addWidget(new ChromeDivider(startup));
    addSwitch(content, startup, QStringLiteral("Notch Panel"),
              QStringLiteral("Hover over the top centre of the screen to see pinned card summaries"),
              &SettingsManager::setNotchPanelEnabled);

    column->addWidget(section(QStringLiteral("Data"), content, page));
    addSwitch(content, content->parentWidget(), QStringLiteral("Remember Card Data"),
              QStringLiteral("Restore last known values when app restarts (24h cache)"),
              &SettingsManager::setPersistCardState);

    column->addWidget(section(QStringLiteral("Defaults"), content, page));
    QStringList intervals;
    for (const RefreshIntervalOption &option : refreshIntervalOptions())
        intervals << QString::fromLatin1(option.label);
    m_refresh = new SegmentedControl(intervals, content->parentWidget());
    m_refresh->setObjectName(QStringLiteral("refresh-picker"));
    // Segment positions map to refreshIntervalOptions() by index; refresh() maps the stored
    // seconds back to a segment through refreshSegmentIndex.
    connect(m_refresh, &SegmentedControl::activated, this, [this](int index) {
        if (index >= 0 && index < int(refreshIntervalOptions().size()))
            m_services.settings.setDefaultRefreshInterval(refreshIntervalOptions()[std::size_t(index)].seconds);
        // refresh() runs even on a refused index, putting the selection back to the stored
        // interval.
        refresh();
    });
    labelled(content, QStringLiteral("Default Refresh Interval"), m_refresh,
             QStringLiteral("New cards will use this refresh interval by default"));

    column->addWidget(section(QStringLiteral("Weather"), content, page));
    m_location = new QLineEdit(content->parentWidget());
    m_location->setObjectName(QStringLiteral("weather-location"));
    m_location->setPlaceholderText(QStringLiteral("e.g. Cheltenham, London, New York"));
    // Read once here; refresh() never touches this field.
    m_location->setText(QString::fromStdString(settings.weatherLocation()));
    // Stored as typed, untrimmed: an empty text means the device's own location.
    connect(m_location, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_services.settings.setWeatherLocation(text.toStdString()); });
    labelled(content, QStringLiteral("Location"), m_location,
             QStringLiteral("Handed to your card scripts as %1, for those that report the weather. Leave blank "
                            "to hand them none.")
                 .arg(QLatin1String(ScriptExecutor::weatherLocationVariable.data(),
                                    qsizetype(ScriptExecutor::weatherLocationVariable.size()))));

    column->addWidget(section(QStringLiteral("Keyboard Shortcut"), content, page));
    QWidget *keys = content->parentWidget();
    addSwitch(content, keys, QStringLiteral("Enable Global Shortcut"),
              QStringLiteral("Toggle the main window from anywhere"), &SettingsManager::setGlobalShortcutEnabled);
    // The recorder row for the main window sits in its own widget so refresh() can hide it as a
    // whole while the global shortcut is off.
    m_mainShortcut = new QWidget(keys);
    auto *mainRows = new QVBoxLayout(m_mainShortcut);
    mainRows->setContentsMargins(0, 0, 0, 0);
    mainRows->setSpacing(16);
    mainRows->addWidget(new ChromeDivider(m_mainShortcut));
    mainRows->addWidget(shortcutRow(shortcuts::kToggleMainWindow, m_mainRecorder, m_mainShortcut));
    mainRows->addWidget(noteLabel(QStringLiteral("Click the field and press your desired key combination"), 11,
                                  m_mainShortcut));
    content->addWidget(m_mainShortcut);
    content->addWidget(new ChromeDivider(keys));
    addSwitch(content, keys, QStringLiteral("Toggle Floating Panels"),
              QStringLiteral("Show or hide all desktop floating panels"),
              &SettingsManager::setFloatingPanelsShortcutEnabled);
    // The floating-panels recorder row follows its switch with no divider between them, and is
    // hidden with the floating-panels setting.
    m_panelsShortcut = shortcutRow(shortcuts::kToggleFloatingPanels, m_panelsRecorder, keys);
    content->addWidget(m_panelsShortcut);

    // The push server and hook sections stand on the page itself, without a card of their own.
    m_push = new LocalPushServerSettingsView(
        { services.server, services.claudeHooks, services.clipboard, services.scheduler, services.clock },
        page);
    column->addWidget(m_push);
    // Both hook sections share the same server, clipboard and scheduler, so each sees the same
    // port and server state.
    const AgentHookSection::Services hookServices { services.server, services.clipboard, services.scheduler };
    m_claude = AgentHookSection::claudeCode(services.claudeHooks, hookServices, page);
    column->addWidget(m_claude);
    m_gemini = AgentHookSection::gemini(services.geminiHooks, hookServices, page);
    column->addWidget(m_gemini);
    column->addStretch();
    setWidget(page);

    // Each of these change signals redraws the whole page; the weather location and the shortcut
    // recorders are not among the things refresh() updates.
    for (auto signal : { &SettingsManager::launchAtLoginChanged, &SettingsManager::showInDockChanged,
                         &SettingsManager::hideOnClickOutsideChanged, &SettingsManager::notchPanelEnabledChanged,
                         &SettingsManager::persistCardStateChanged, &SettingsManager::defaultRefreshIntervalChanged,
                         &SettingsManager::globalShortcutEnabledChanged,
                         &SettingsManager::floatingPanelsShortcutEnabledChanged })
        connect(&settings, signal, this, &GeneralSettingsView::refresh);
    refresh();
}

SwitchRow *GeneralSettingsView::switchRow(const QString &title) const
{
    // Matches by the toggle's accessible name or its text and returns the first match, or null
    // when no row has that title.
    for (SwitchRow *row : m_switches)
        if (row->toggle()->accessibleName() == title || row->toggle()->text() == title)
            return row;
    return nullptr;
}

void GeneralSettingsView::refresh()
{
    const SettingsManager &settings = m_services.settings;
    const auto mode = m_services.theme.appearanceMode();
    // If the current mode is not in allAppearanceModes, the theme selection keeps its previous
    // index.
    for (std::size_t i = 0; i < allAppearanceModes.size(); ++i)
        if (allAppearanceModes[i] == mode)
            m_theme->setCurrentIndex(int(i));
    m_refresh->setCurrentIndex(refreshSegmentIndex(settings.defaultRefreshInterval()));
    // The order here must match the addSwitch calls in the constructor: launch, taskbar, click
    // outside, notch, card data, global shortcut, floating panels.
    const bool values[] = { settings.launchAtLogin(),         settings.showInDock(),
                            settings.hideOnClickOutside(),    settings.notchPanelEnabled(),
                            settings.persistCardState(),      settings.globalShortcutEnabled(),
                            settings.floatingPanelsShortcutEnabled() };
    // The loop stops at the shorter of the two lists, so an extra switch would keep whatever state
    // it had.
    for (std::size_t i = 0; i < m_switches.size() && i < std::size(values); ++i)
        m_switches[i]->setOn(values[i]);
    // These two rows follow the stored settings rather than the switches, so they change only
    // after the setters have run.
    m_mainShortcut->setVisible(settings.globalShortcutEnabled());
    m_panelsShortcut->setVisible(settings.floatingPanelsShortcutEnabled());
}

} // namespace quillpane
