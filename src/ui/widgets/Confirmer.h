#pragma once

// A question put to the user before something leaves the program (a link opened in the
// browser), behind an interface so that views can be driven by tests without a dialog.

#include <QString>

#include <functional>

class QWidget;

namespace quillpane {

// Every text is shown as plain text.
struct Confirmation
{
    QString title;
    QString message;
    QString acceptLabel;
    QString cancelLabel = QStringLiteral("Cancel");
};

class Confirmer
{
public:
    virtual ~Confirmer() = default;

    // Asks over `host`'s window without blocking and calls `done` exactly once: true when the
    // user accepted, false on cancel and on any other way the question went away.
    virtual void ask(const Confirmation &confirmation, QWidget *host,
                     std::function<void(bool accepted)> done) = 0;
};

} // namespace quillpane
