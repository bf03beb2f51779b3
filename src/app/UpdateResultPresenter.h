#pragma once

// Tells the user what an update check found, the way an updater's own interface does: a
// check the user asked for ends in one dialog (an update with its release page to open in
// the browser, "up to date", or the failure); a background check says nothing, and a found
// update shows only as the main window's Update capsule. Nothing is downloaded.

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace quillpane {

class UpdaterManager;
class UrlOpener;

class UpdateResultPresenter : public QObject
{
    Q_OBJECT

public:
    // The window a dialog belongs to (the visible one of the program), or null.
    using DialogParent = std::function<QWidget *()>;

    // The updater and the opener (release pages to the desktop's browser) outlive the presenter.
    UpdateResultPresenter(UpdaterManager &updater, UrlOpener &opener, DialogParent dialogParent,
                          QObject *parent = nullptr);
    ~UpdateResultPresenter() override;

    // The dialog on screen, if any.
    QMessageBox *dialog() const { return m_dialog; }

private:
    void show(const QString &title, const QString &text, const QString &detail, const QUrl &releasePage);

    QString m_currentVersion;
    DialogParent m_dialogParent;
    UrlOpener &m_urlOpener;
    QPointer<QMessageBox> m_dialog;
};

} // namespace quillpane
