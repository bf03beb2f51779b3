/*
 * Gives a window one action it owns, bound to Esc and Ctrl+W, that closes the window. The
 * window-wide context lets either key fire while any widget in that window has focus.
 */
#include "ui/widgets/CloseShortcuts.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>

namespace quillpane {

void addCloseShortcuts(QWidget *window)
{
    auto *close = new QAction(window);
    close->setObjectName(QStringLiteral("close-window"));
    close->setShortcuts({ QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W) });
    close->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(close, &QAction::triggered, window, &QWidget::close);
    window->addAction(close);
}

} // namespace quillpane
