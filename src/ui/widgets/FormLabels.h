#pragma once

// The small views the card editor's forms repeat: the warning line under a field, the label of
// the small Add buttons, and the circled-cross button of the close and remove actions.

#include "ui/style/CardColors.h"

#include <QFont>
#include <QString>

class QBoxLayout;
class QWidget;

namespace quillpane {

class PlainSymbolButton;
class SymbolView;
class ToneLabel;

// An orange warning triangle (11) and the message (10, secondary, plain text, wrapping) in one
// row. The caller decides when it shows.
QWidget *fieldWarningRow(const QString &message, QWidget *parent = nullptr);

// The two parts of a small Add button's label, added to the caller's row: a "plus" at 10,
// semibold, and the title at `points` and `weight`. The caller gives the colour and the button.
struct AddButtonLabel
{
    SymbolView *plus;
    ToneLabel *title;

    void setColor(const AdaptiveColor &color);
};
AddButtonLabel addButtonLabel(QBoxLayout &row, const QString &title, qreal points, QFont::Weight weight);

// A plain button that is the circled cross ("xmark.circle.fill") at `points` in the secondary
// colour; `toolTip` also names it for screen readers.
PlainSymbolButton *closeButtonIcon(int points, const QString &toolTip, QWidget *parent = nullptr);

} // namespace quillpane
