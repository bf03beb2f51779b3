#pragma once

// The texts of a laid-out window that do not show whole: a one-line label narrower than its
// text, a wrapping label shorter than its lines, an elided label that shows an ellipsis. Only
// labels shown in the window count.

#include "ui/widgets/ElidedLabel.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QStringList>
#include <QWidget>

#include <cmath>

namespace quillpane::test {

inline QStringList cutTexts(const QWidget &root)
{
    QStringList cut;
    for (const QLabel *label : root.findChildren<QLabel *>()) {
        if (!label->isVisibleTo(&root) || label->text().isEmpty() || label->textFormat() == Qt::RichText)
            continue;
        const QRect box = label->contentsRect();
        const QString name = label->text() + QStringLiteral(" (%1x%2)").arg(box.width()).arg(box.height());
        if (const auto *elided = qobject_cast<const ElidedLabel *>(label)) {
            if (elided->shownText() != label->text())
                cut << name + QStringLiteral(" shows \"%1\"").arg(elided->shownText());
            continue;
        }
        if (label->wordWrap()) {
            if (label->heightForWidth(label->width()) > label->height())
                cut << name + QStringLiteral(" needs %1 high").arg(label->heightForWidth(label->width()));
            continue;
        }
        const QFontMetricsF metrics(label->font());
        qreal widest = 0;
        for (const QString &line : label->text().split(QLatin1Char('\n')))
            widest = std::max(widest, metrics.horizontalAdvance(line));
        if (std::ceil(widest) > box.width())
            cut << name + QStringLiteral(" needs %1 wide").arg(std::ceil(widest));
    }
    return cut;
}

} // namespace quillpane::test
