#pragma once

// A rounded rectangle behind a group of an item view's widgets (a list's rows, a code box),
// filled with a tone at a low opacity and optionally bordered by a 1-point line inside its edge.

#include "ui/style/CardColors.h"

#include <QWidget>

#include <optional>

namespace quillpane {

struct RoundedBoxLook
{
    int radius = 8;
    AdaptiveColor fillTone = systemColor(SystemColor::primary);
    double fillOpacity = 0.03;
    std::optional<AdaptiveColor> borderTone;
    double borderOpacity = 0.08;
};

class RoundedBox : public QWidget
{
    Q_OBJECT
public:
    explicit RoundedBox(const RoundedBoxLook &look, QWidget *parent = nullptr);
    const RoundedBoxLook &look() const { return m_look; }

    // Paints a box of `look` filling `rect` (used by views that draw their own boxes).
    static void paint(QPainter &painter, const QRectF &rect, const RoundedBoxLook &look,
                      const QWidget &widget);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    RoundedBoxLook m_look;
};

} // namespace quillpane
