#pragma once

#include "ui/widgets/Confirmer.h"

#include <QPointer>

class QMessageBox;

namespace quillpane {

// The question as a message box modal to the host's window (so the window stays shown and
// nothing else of the program blocks), with the cancel button as its default.
class DialogConfirmer : public Confirmer
{
public:
    void ask(const Confirmation &confirmation, QWidget *host,
             std::function<void(bool accepted)> done) override;

    // The box of the latest question while it is open, else null.
    QMessageBox *dialog() const { return m_dialog; }

private:
    QPointer<QMessageBox> m_dialog;
};

} // namespace quillpane
