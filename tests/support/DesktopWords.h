#pragma once

// The texts a window shows or speaks (labels, buttons, tooltips, titles, placeholders,
// accessible names, settings headings) and the ones among them that use another desktop's
// words for the tray and its symbols.

#include "ui/widgets/SettingsCardHeader.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStringList>
#include <QWidget>

namespace quillpane::test {

inline QStringList visibleTexts(const QWidget &root)
{
    QStringList out;
    const auto add = [&out](const QString &text) {
        if (!text.isEmpty())
            out << text;
    };
    QList<QWidget *> widgets = root.findChildren<QWidget *>();
    widgets.prepend(const_cast<QWidget *>(&root));
    for (const QWidget *w : widgets) {
        add(w->windowTitle());
        add(w->toolTip());
        add(w->accessibleName());
        if (const auto *label = qobject_cast<const QLabel *>(w))
            add(label->text());
        if (const auto *button = qobject_cast<const QAbstractButton *>(w))
            add(button->text());
        if (const auto *field = qobject_cast<const QLineEdit *>(w))
            add(field->placeholderText());
        if (const auto *header = qobject_cast<const SettingsCardHeader *>(w))
            add(header->shownText());
    }
    return out;
}

// Texts naming a menu bar or the other desktop's symbol set.
inline QStringList foreignDesktopWords(const QStringList &texts)
{
    static const QRegularExpression foreign(QStringLiteral("menu[ -]bar|sf ?symbol"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (const QString &text : texts) {
        if (foreign.match(text).hasMatch())
            out << text;
    }
    return out;
}

} // namespace quillpane::test
