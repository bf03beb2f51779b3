#pragma once
// The General tab: appearance, start-up, card data, the default refresh interval, the weather
// location and the two global shortcuts, then the local push server and the agent hooks, in
// one scrolling page. Every control writes straight through to its manager.
#include "ui/settings/AgentHookSection.h"
#include "ui/settings/LocalPushServerSettingsView.h"

#include <QKeySequenceEdit>
#include <QScrollArea>

#include <string>

class QLineEdit;

namespace quillpane {

class GeminiHookInstaller;
class GlobalShortcuts;
class SegmentedControl;
class SettingsManager;
class ThemeManager;

// True for a combination a global grab may take: one with Ctrl, Alt or Super, or an F-key.
// A bare key grabbed globally would be swallowed in every other program.
bool isGlobalCombination(const QKeyCombination &combination);
// The command-line option that does the shortcut's work where global shortcuts are unavailable.
QString shortcutOption(const std::string &name);

// The recorder of one named global shortcut. It keeps the first combination typed and stores it
// when editing ends; a combination a global grab may not take is refused and the stored one shown.
class ShortcutRecorder : public QKeySequenceEdit
{
    Q_OBJECT
public:
    ShortcutRecorder(GlobalShortcuts &shortcuts, std::string name, QWidget *parent = nullptr);
    const std::string &name() const { return m_name; }

private:
    void store();
    void showStored();

    GlobalShortcuts &m_shortcuts;
    std::string m_name;
};

class GeneralSettingsView : public QScrollArea
{
    Q_OBJECT
public:
    // Borrowed; each outlives the view.
    struct Services
    {
        SettingsManager &settings;
        ThemeManager &theme;
        GlobalShortcuts &shortcuts;
        LocalPushServer &server;
        ClaudeHookInstaller &claudeHooks;
        GeminiHookInstaller &geminiHooks;
        Clipboard &clipboard;
        Scheduler &scheduler;
        const Clock &clock;
    };
    explicit GeneralSettingsView(const Services &services, QWidget *parent = nullptr);

    SegmentedControl *themePicker() const { return m_theme; }
    SegmentedControl *refreshPicker() const { return m_refresh; }
    QLineEdit *locationField() const { return m_location; }
    SwitchRow *switchRow(const QString &title) const;
    QWidget *mainShortcutRows() const { return m_mainShortcut; }
    QWidget *panelsShortcutRow() const { return m_panelsShortcut; }
    ShortcutRecorder *mainRecorder() const { return m_mainRecorder; }
    ShortcutRecorder *panelsRecorder() const { return m_panelsRecorder; }
    LocalPushServerSettingsView *pushServerSection() const { return m_push; }
    AgentHookSection *claudeSection() const { return m_claude; }
    AgentHookSection *geminiSection() const { return m_gemini; }

private:
    void refresh();
    SwitchRow *addSwitch(QLayout *layout, QWidget *parent, const QString &title, const QString &description,
                         void (SettingsManager::*set)(bool));
    QWidget *shortcutRow(const char *name, ShortcutRecorder *&recorder, QWidget *parent);

    Services m_services;
    SegmentedControl *m_theme = nullptr;
    SegmentedControl *m_refresh = nullptr;
    QLineEdit *m_location = nullptr;
    std::vector<SwitchRow *> m_switches;
    QWidget *m_mainShortcut = nullptr;
    QWidget *m_panelsShortcut = nullptr;
    ShortcutRecorder *m_mainRecorder = nullptr;
    ShortcutRecorder *m_panelsRecorder = nullptr;
    LocalPushServerSettingsView *m_push = nullptr;
    AgentHookSection *m_claude = nullptr;
    AgentHookSection *m_gemini = nullptr;
};

} // namespace quillpane
