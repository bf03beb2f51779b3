/*
 * Small builders for form rows: a wrapping warning line, an add label made of a plus symbol and a
 * title, and a circled-x close button, each coloured with system colours.
 */
#include "ui/widgets/FormLabels.h"

#include "ui/widgets/PlainSymbolButton.h"
#include "ui/widgets/SymbolView.h"
#include "ui/widgets/ToneLabel.h"

#include <QBoxLayout>

namespace quillpane {

QWidget *fieldWarningRow(const QString &message, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("fieldWarningRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // Top alignment keeps the triangle beside the first line when the message wraps.
    layout->addWidget(new SymbolView("exclamationmark.triangle.fill", 11, systemColor(SystemColor::orange), row),
                      0, Qt::AlignTop);
    auto *text = new ToneLabel(message, systemColor(SystemColor::secondary), 10, QFont::Normal, row);
    text->setWordWrap(true);
    // Stretch 1 gives the wrapping text all the spare width.
    layout->addWidget(text, 1);
    return row;
}

void AddButtonLabel::setColor(const AdaptiveColor &color)
{
    // Tints the plus and the title together so they always share one colour.
    plus->setColor(color);
    title->setTone(color);
}

AddButtonLabel addButtonLabel(QBoxLayout &row, const QString &title, qreal points, QFont::Weight weight)
{
    // Both widgets are created without a parent and take the parent of row's widget when added to
    // it.
    auto *plus = new SymbolView("plus", 10,
                                systemColor(SystemColor::primary));
    auto *label = new ToneLabel(title, systemColor(SystemColor::primary), points, weight);
    row.addWidget(plus);
    row.addWidget(label);
    return { plus, label };
}

PlainSymbolButton *closeButtonIcon(int points, const QString &toolTip, QWidget *parent)
{
    // Only the size and the tooltip vary; the symbol and its secondary colour are fixed.
    auto *button = new PlainSymbolButton("xmark.circle.fill", points, systemColor(SystemColor::secondary), parent);
    button->setToolTip(toolTip);
    return button;
}

} // namespace quillpane
