#pragma once

#include "ui/main/MainWindowChrome.h"

#include "ui/widgets/ChromeButton.h"

#include <QWidget>

#include <functional>

namespace quillpane {

class SettingsManager;
class StatusDot;
class UpdateChecker;
class UrlOpener;

// Settings, the account dot, the version label, the Update capsule while an update is
// available, and Hide.
class MainWindowFooter : public QWidget
{
    Q_OBJECT

public:
    // What Settings and Hide ask of the tray controller that owns the window. Each may be
    // empty: the button then does nothing.
    struct Actions
    {
        // Hides an adopted, shown window; otherwise nothing happens.
        std::function<void()> hideWindow;
        // Hides the window, then opens the settings window shortly after.
        std::function<void()> hideWindowThenOpenSettings;
        // Opens the version button's website; null: it opens nothing.
        UrlOpener *opener = nullptr;
    };

    MainWindowFooter(SettingsManager &settings, UpdateChecker &updater, Actions actions,
                     QWidget *parent = nullptr);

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
    UpdateChecker &m_updater;
    Actions m_actions;
    FooterModel m_model;
    ChromeButton *m_settings;
    StatusDot *m_dot;
    ChromeButton *m_version;
    ChromeButton *m_update;
    ChromeButton *m_hide;
};

} // namespace quillpane
