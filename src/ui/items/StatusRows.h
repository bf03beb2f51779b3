#pragma once

// The services of a status group, painted in one widget: rows that highlight under the pointer
// and open their link on a click, or the compact row of dots with a tooltip each.

#include "ui/items/ListItemModels.h"
#include "ui/items/PaintedBody.h"

#include <functional>

class QVariantAnimation;

namespace quillpane {

class StatusRows : public PaintedBody
{
    Q_OBJECT
public:
    explicit StatusRows(QWidget *parent = nullptr);
    void setModel(const StatusGroupItemModel *model);
    // Called with a clicked row's URL text.
    void setOnOpen(std::function<void(const std::string &)> onOpen) { m_onOpen = std::move(onOpen); }

    // The row or dot at `pos`, or -1.
    int serviceAt(const QPoint &pos) const { return hitAt(pos); }
    // The rectangle of a row or dot.
    QRect serviceRect(int index) const { return hitRect(index); }
    // The tooltip a dot shows, escaped for the tooltip's rich text; empty elsewhere.
    QString toolTipAt(const QPoint &pos) const;
    int hoveredRow() const { return m_hovered; }

protected:
    int lay(ItemCanvas &canvas) const override;
    bool event(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int layList(ItemCanvas &canvas) const;
    int layCompact(ItemCanvas &canvas) const;
    void setHovered(int row);
    // The highlight of `row` now, 0 to 1.
    double highlight(int row) const;

    const StatusGroupItemModel *m_model = nullptr;
    std::function<void(const std::string &)> m_onOpen;
    int m_hovered = -1;
    int m_leaving = -1; // the row whose highlight fades out
    QVariantAnimation *m_fade;
};

} // namespace quillpane
