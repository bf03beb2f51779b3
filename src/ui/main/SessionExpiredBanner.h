#pragma once

#include "ui/widgets/ChromeButton.h"

namespace quillpane {

class AppNotificationCenter;
class SettingsManager;

// Orange strip at the top of the main window; a click asks the notification centre to open
// the settings window. Shows and hides itself as the account's token and session validity
// change.
class SessionExpiredBanner : public ChromeButton
{
    Q_OBJECT

public:
    SessionExpiredBanner(SettingsManager &settings, AppNotificationCenter &notifications,
                         QWidget *parent = nullptr);

private:
    void refresh();

    SettingsManager &m_settings;
};

} // namespace quillpane
