/*
 * Each ask builds a new message box that deletes itself when closed, opens it without blocking,
 * and reports the answer through the box's finished signal. m_dialog follows the newest box and
 * becomes null once that box is deleted.
 */
#include "ui/widgets/DialogConfirmer.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace quillpane {

void DialogConfirmer::ask(const Confirmation &confirmation, QWidget *host,
                          std::function<void(bool accepted)> done)
{
    // Parenting the box to the host's window makes it modal to that window only; with no host it
    // blocks the whole application.
    auto *box = new QMessageBox(host ? host->window() : nullptr);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(host ? Qt::WindowModal : Qt::ApplicationModal);
    box->setIcon(QMessageBox::Question);
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(confirmation.title);
    box->setText(confirmation.title);
    box->setInformativeText(confirmation.message);
    // The message may come from outside (a card's link): never read as markup.
    if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
    QPushButton *accept = box->addButton(confirmation.acceptLabel, QMessageBox::AcceptRole);
    QPushButton *cancel = box->addButton(confirmation.cancelLabel, QMessageBox::RejectRole);
    // Enter and Esc both choose cancel, so accepting takes a deliberate click.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, accept, done = std::move(done)] { done(box->clickedButton() == accept); });
    m_dialog = box;
    box->open();
}

} // namespace quillpane
