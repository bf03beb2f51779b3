#pragma once

// What the views need of the program's updater: whether an update was found, and a way to ask
// again. The updater itself is an application manager; views see only this.

#include <QObject>
#include <QString>

namespace quillpane {

class UpdateChecker : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool canCheckForUpdates() const = 0;
    // Whether this build checks for updates at all (it was given a release feed).
    virtual bool checksForUpdates() const = 0;
    virtual bool isUpdateAvailable() const = 0;
    // A user-initiated check; ignored while canCheckForUpdates() is false.
    virtual void checkForUpdates() = 0;

signals:
    void canCheckForUpdatesChanged(bool canCheck);
    // isUpdateAvailable or the version found changed.
    void updateStateChanged();
};

// The "Check for Updates..." command as menus show it: a build that never checks says so
// beside the greyed command rather than leaving the user to guess.
QString checkForUpdatesTitle(const UpdateChecker &updater);

} // namespace quillpane
