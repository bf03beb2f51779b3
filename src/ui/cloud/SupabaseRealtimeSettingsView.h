#pragma once

// The "Cloud Sync" pane of the account settings: one switch, stored under
// "supabaseRealtimeEnabled", that connects and disconnects the realtime card channel, the
// channel's state, and a sign-in notice while nobody is signed in. It paints
// CloudSyncPaneModel and keeps no state of its own.

#include "ui/cloud/CloudSyncPaneModel.h"

#include <QString>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;

namespace quillpane {

class RealtimeConnectionControl;
class SettingsManager;
class UserDefaults;

class SupabaseRealtimeSettingsView : public QWidget
{
    Q_OBJECT

public:
    // The settings window's card header, made by the window that hosts the pane.
    using HeaderFactory = std::function<QWidget *(const QString &title)>;

    // All borrowed; they must outlive the pane.
    SupabaseRealtimeSettingsView(RealtimeConnectionControl &realtime, SettingsManager &settings,
                                 UserDefaults &defaults, const HeaderFactory &makeHeader, QWidget *parent = nullptr);

    CloudSyncPaneInputs inputs() const;
    const CloudSyncPaneModel &model() const { return m_model; }
    QCheckBox *enableSwitch() const { return m_switch; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void onSwitchToggled(bool enabled);
    void react(const CloudSyncPaneReaction &reaction);
    bool isEnabled() const;

    RealtimeConnectionControl &m_realtime;
    SettingsManager &m_settings;
    UserDefaults &m_defaults;
    CloudSyncPaneModel m_model;

    QWidget *m_badge = nullptr;
    QLabel *m_badgeDot = nullptr;
    QLabel *m_badgeText = nullptr;
    QCheckBox *m_switch = nullptr;
    QWidget *m_signInNotice = nullptr;
    QWidget *m_listening = nullptr;
    QWidget *m_connectingRow = nullptr;
    QWidget *m_errorRow = nullptr;
    QLabel *m_errorText = nullptr;
};

} // namespace quillpane
