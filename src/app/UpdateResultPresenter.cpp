/*
 * Turns the UpdaterManager's result signals into one non-modal message box, only for checks the
 * user started. Each show() call replaces any dialog still open. The Open Release Page button
 * hands the page to the UrlOpener.
 */
#include "app/UpdateResultPresenter.h"

#include "app/UpdaterManager.h"
#include "platform/UrlOpener.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace quillpane {

UpdateResultPresenter::UpdateResultPresenter(UpdaterManager &updater, UrlOpener &opener, DialogParent dialogParent,
                                             QObject *parent)
    : QObject(parent)
    , m_dialogParent(std::move(dialogParent))
    , m_urlOpener(opener)
{
    // Each connection uses this presenter as context, so the lambdas stop firing once it is
    // destroyed.
    connect(&updater, &UpdaterManager::updateFound, this,
            [this](const QString &version, const QUrl &page, bool userInitiated) {
                if (!userInitiated)
                    return; // the Update capsule shows it
                show(QStringLiteral("Update Available"),
                     QStringLiteral("Quillpane %1 is available.").arg(version),
                     QStringLiteral("You have version %1. The release page tells what is new and how to "
                                    "install it.")
                         .arg(QCoreApplication::applicationVersion()),
                     page);
            });
    connect(&updater, &UpdaterManager::noUpdateFound, this, [this](bool userInitiated) {
        if (!userInitiated)
            return;
        show(QStringLiteral("No Update"), QStringLiteral("You're up to date."),
             QStringLiteral("Quillpane %1 is the newest version.").arg(QCoreApplication::applicationVersion()), {});
    });
    connect(&updater, &UpdaterManager::checkFailed, this, [this](const QString &message, bool userInitiated) {
        if (!userInitiated)
            return;
        show(QStringLiteral("Update Check Failed"), QStringLiteral("Quillpane could not check for updates."),
             message, {});
    });
}

UpdateResultPresenter::~UpdateResultPresenter()
{
    // Closes a dialog still on screen. A dialog the user already closed has deleted itself, and
    // the QPointer reads null, so nothing happens.
    delete m_dialog;
}

void UpdateResultPresenter::show(const QString &title, const QString &text, const QString &detail,
                                 const QUrl &releasePage)
{
    // One answer on screen: a newer one replaces what an earlier check said.
    delete m_dialog;
    // Without a parent callback, or when it returns null, the box is a top-level window.
    QWidget *parent = m_dialogParent ? m_dialogParent() : nullptr;
    auto *box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(title);
    // The information icon marks the "no update" and failure answers. The update answer carries no
    // icon.
    box->setIcon(releasePage.isEmpty() ? QMessageBox::Information : QMessageBox::NoIcon);
    // Feed and error texts come from outside: never read as markup.
    box->setTextFormat(Qt::PlainText);
    // Text and detail are separated by one blank line. A missing detail leaves just the text.
    box->setText(detail.isEmpty() ? text : text + QStringLiteral("\n\n") + detail);
    if (!releasePage.isEmpty()) {
        QPushButton *open = box->addButton(QStringLiteral("Open Release Page"), QMessageBox::AcceptRole);
        box->addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
        box->setDefaultButton(open);
        // releasePage is captured by value, so the button opens the address of this answer even
        // after newer checks.
        connect(open, &QPushButton::clicked, this, [this, releasePage] { m_urlOpener.open(releasePage); });
    } else {
        box->setStandardButtons(QMessageBox::Ok);
    }
    m_dialog = box;
    box->open(); // never blocks the event loop
}

} // namespace quillpane
