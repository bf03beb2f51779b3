/*
 * Keeps application-wide GUI state from leaking between tests: the scoped guards each snapshot one
 * value when made and put it back when the scope ends, and addGuiPieces registers a named
 * snapshot-and-restore pair for each such value with a SharedStateCheck. Each pair has a getter
 * that reads the current value and a setter that takes a saved value back, and the pairs do not
 * depend on one another.
 */
#pragma once

// The application-wide state of the GUI tests that SharedStateCheck watches, and scoped guards
// for the tests that change it.

#include "support/SharedStateCheck.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFont>
#include <QPalette>
#include <QPoint>
#include <QStyle>
#include <QToolTip>

#include <set>

namespace quillpane::test {

// The pointer goes back where it was when the scope ends.
struct ScopedCursorPosition
{
    // Captureless lambdas convert to the plain function pointer types named as Restoring's
    // parameters.
    Restoring<QPoint (*)(), void (*)(const QPoint &)> saved { [] { return QCursor::pos(); },
                                                              [](const QPoint &at) { QCursor::setPos(at); } };
};

// The application's palette comes back when the scope ends.
struct ScopedApplicationPalette
{
    Restoring<QPalette (*)(), void (*)(const QPalette &)> saved {
        [] { return QApplication::palette(); }, [](const QPalette &palette) { QApplication::setPalette(palette); }
    };
};

// The clipboard's text comes back (or the clipboard is emptied) when the scope ends.
struct ScopedClipboard
{
    Restoring<QString (*)(), void (*)(const QString &)> saved { [] { return QGuiApplication::clipboard()->text(); },
                                                                [](const QString &text) {
                                                                    // An empty saved text clears the clipboard instead
                                                                    // of setting an empty string, so the clipboard is
                                                                    // emptied rather than left holding an empty text.
                                                                    if (text.isEmpty())
                                                                        QGuiApplication::clipboard()->clear();
                                                                    else
                                                                        QGuiApplication::clipboard()->setText(text);
                                                                } };
};

// The top-level windows shown now, once the deletions asked for have run.
inline std::set<QWidget *> shownWindows()
{
    // Deferred deletions run first, so a window already given to deleteLater is neither counted as
    // open nor left as a dangling pointer in the set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::set<QWidget *> shown;
    // Hidden top-level widgets are left out; only windows still on screen count.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible())
            shown.insert(window);
    return shown;
}

inline void addGuiPieces(SharedStateCheck &check)
{
    using Check = SharedStateCheck;
    // Each piece pairs a label with a getter for the current value and a setter that takes a saved
    // value back.
    check.add(Check::piece("the pointer's position", [] { return QCursor::pos(); }, [](const QPoint &at) {
        QCursor::setPos(at);
    }));
    check.add(Check::piece("the application's palette", [] { return QApplication::palette(); },
                           [](const QPalette &palette) { QApplication::setPalette(palette); }));
    check.add(Check::piece("the tooltips' palette", [] { return QToolTip::palette(); },
                           [](const QPalette &palette) { QToolTip::setPalette(palette); }));
    check.add(Check::piece("the application's font", [] { return QApplication::font(); },
                           [](const QFont &font) { QApplication::setFont(font); }));
    // The style is compared and restored by its name, and setStyle(name) makes a new style object
    // from that name.
    check.add(Check::piece("the application's style", [] { return QApplication::style()->name(); },
                           [](const QString &name) { QApplication::setStyle(name); }));
    check.add(Check::piece("the application's style sheet", [] { return qApp->styleSheet(); },
                           [](const QString &sheet) { qApp->setStyleSheet(sheet); }));
    check.add(Check::piece("the clipboard", [] { return QGuiApplication::clipboard()->text(); },
                           [](const QString &text) {
                               if (text.isEmpty())
                                   QGuiApplication::clipboard()->clear();
                               else
                                   QGuiApplication::clipboard()->setText(text);
                           }));
    // Override cursors form a stack that restoreOverrideCursor pops one at a time, so the getter
    // only tells whether any is set, and the setter ignores the saved flag and pops until none is
    // left.
    check.add(Check::piece("an override cursor", [] { return QGuiApplication::overrideCursor() != nullptr; },
                           [](bool) {
                               while (QGuiApplication::overrideCursor())
                                   QGuiApplication::restoreOverrideCursor();
                           }));
    check.add(Check::piece("the layout direction", [] { return QGuiApplication::layoutDirection(); },
                           [](Qt::LayoutDirection direction) { QGuiApplication::setLayoutDirection(direction); }));
    check.add(Check::piece("quitting on the last window closed", [] { return QGuiApplication::quitOnLastWindowClosed(); },
                           [](bool quit) { QGuiApplication::setQuitOnLastWindowClosed(quit); }));
    // A window left open stays under the pointer and in the list of top-level windows.
    check.add(Check::piece("a window left open", &shownWindows, [](const std::set<QWidget *> &before) {
        // Windows opened since the snapshot are hidden, not deleted; windows in the saved set stay
        // as they are.
        for (QWidget *window : shownWindows())
            if (!before.count(window))
                window->hide();
    }));
    check.add(Check::piece("the desktop file name", [] { return QGuiApplication::desktopFileName(); },
                           [](const QString &name) { QGuiApplication::setDesktopFileName(name); }));
}

} // namespace quillpane::test
