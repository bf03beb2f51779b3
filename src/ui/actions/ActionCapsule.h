#pragma once

// How an action button's look is laid out and painted: symbol, text or spinner in a row
// with spacing 4, padded, on a capsule of the tint at the look's opacity. Shared by the
// action button and the item overflow capsule.

#include "ui/actions/ActionButtonModel.h"

#include <QColor>
#include <QFont>
#include <QSize>

class QPainter;
class QRect;
class QWidget;

namespace quillpane {

class ActionCapsule
{
public:
    struct Metrics
    {
        int fontSize = 12;
        int paddingH = 8;
        int paddingV = 4;
    };

    static QFont font(const Metrics &metrics);
    static QSize sizeHint(const ActionButtonLook &look, const QString &text, const Metrics &metrics);
    // `spinnerTurn` (0..1) turns the spinner; `dim` darkens a pressed button.
    static void paint(QPainter &painter, const QWidget &widget, const QRect &rect, const ActionButtonLook &look,
                      const QString &text, const Metrics &metrics, double backgroundOpacity, double spinnerTurn,
                      double dim = 1.0);
    static QColor tintColor(ActionTint tint, const QWidget &widget);
};

} // namespace quillpane
