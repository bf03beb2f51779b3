/*
 * Paints a status group's services in one widget and follows the pointer over them. lay picks the
 * list or the compact layout from the model, and both register each service's box with canvas.hit,
 * so hitAt maps a point back to a service index for hovering, clicking and tooltips. Hover state
 * is two indices, the row gaining its highlight and the row losing it, crossfaded by one 150 ms
 * animation that repaints on every step. The widget keeps only a pointer to the model, so setModel
 * must be called again whenever that model changes; it clears stale hover indices and asks for a
 * relayout.
 */
#include "ui/items/StatusRows.h"

#include "ui/style/TextStyle.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QVariantAnimation>

#include <algorithm>

namespace quillpane {

StatusRows::StatusRows(QWidget *parent)
    : PaintedBody(parent)
    , m_fade(new QVariantAnimation(this))
{
    // Without mouse tracking, move events would arrive only while a button is held, and the hover
    // highlight could not follow the pointer.
    setMouseTracking(true);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->setDuration(150);
    m_fade->setEasingCurve(QEasingCurve::InOutQuad);
    // Each step only repaints; highlight reads the animation's current value while painting.
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void StatusRows::setModel(const StatusGroupItemModel *model)
{
    m_model = model;
    // A shorter list could leave m_hovered past its end, and mouseMoveEvent indexes services by
    // it, so both indices are cleared.
    if (m_model && m_hovered >= int(m_model->services.size()))
        m_hovered = m_leaving = -1;
    relayout();
}

double StatusRows::highlight(int row) const
{
    // When the fade is not running, p is 1: the hovered row is fully lit and the leaving row is
    // dark. At the fade's midpoint both rows sit at 0.5.
    const double p = m_fade->state() == QAbstractAnimation::Running ? m_fade->currentValue().toDouble() : 1.0;
    if (row == m_hovered)
        return p;
    if (row == m_leaving)
        return 1 - p;
    return 0;
}

int StatusRows::lay(ItemCanvas &canvas) const
{
    // No model or no services gives a height of 0, so the widget takes no room.
    if (!m_model || m_model->services.empty())
        return 0;
    return m_model->compact ? layCompact(canvas) : layList(canvas);
}

int StatusRows::layList(ItemCanvas &canvas) const
{
    const int w = canvas.width();
    const QFont labelFont = pixelFont(12, QFont::Medium);
    const QFont messageFont = pixelFont(10, QFont::Medium);
    const QFont badgeFont = pixelFont(10, QFont::DemiBold);
    const QColor tertiary = canvas.color(systemColor(SystemColor::tertiary));
    int y = 0;
    for (std::size_t i = 0; i < m_model->services.size(); ++i) {
        const auto &service = m_model->services[i];
        if (i > 0)
            y += 6;
        const QString badge = QString::fromStdString(service.badge.value_or(std::string()));
        const QSize badgeSize = service.badge ? ItemCanvas::capsuleSize(badge, badgeFont, 8, 3) : QSize();
        // The row is the tallest of the 24-wide circle, one label line and the badge, plus 12;
        // with a 15 label line and a 19 badge it is 24 + 12 = 36.
        const int rowHeight =
            std::max({ 24, ItemCanvas::linesHeight(1, labelFont), badgeSize.height() }) + 12;
        const QRect row(0, y, w, rowHeight);
        // Every row records its hit box, even outside the exposed band, so hit testing covers the
        // whole list while only visible rows are drawn.
        canvas.hit(row, int(i));
        if (canvas.shows(y, rowHeight)) {
            const double lit = highlight(int(i));
            if (lit > 0)
                canvas.fill(row, 8, canvas.color(systemColor(SystemColor::primary), 0.04 * lit));
            const QColor color = canvas.color(service.color);
            // The circle spans 8 to 32 across, which is why the label starts at 8 + 24 + 10 = 42.
            const QPointF centre(8 + 12, y + rowHeight / 2.0);
            canvas.fillCircle(centre, 24, withAlpha(color, 0.2));
            canvas.symbol(QRectF(centre.x() - 5, centre.y() - 5, 10, 10), service.symbol, color);

            // From the trailing edge: link arrow, badge, message; the label keeps the rest.
            int right = w - 8;
            // Worked example at width 300: right starts at 292, the arrow fills 283 to 292, right
            // becomes 273; a 50-wide badge then moves it to 223, leaving the label at most 181
            // from 42.
            if (service.url) {
                canvas.symbol(QRectF(right - 9, y + (rowHeight - 9) / 2.0, 9, 9), "arrow.up.right", tertiary);
                right -= 9 + 10;
            }
            if (service.badge) {
                right -= badgeSize.width();
                const QRect pill(right, y + (rowHeight - badgeSize.height()) / 2, badgeSize.width(),
                                 badgeSize.height());
                canvas.fill(pill, pill.height() / 2.0, withAlpha(color, 0.12));
                canvas.drawLine(badge, badgeFont, color, pill.adjusted(8, 3, -8, -3));
            }
            const int labelLeft = 8 + 24 + 10;
            const QString label = QString::fromStdString(service.label);
            const int labelWidth =
                std::min(ItemCanvas::textWidth(label, labelFont), std::max(0, right - labelLeft));
            if (service.message) {
                // The message ends 6 short of a badge and is right-aligned against it; when the
                // room runs out its width clamps to 0 and nothing shows.
                const int gap = service.badge ? 6 : 0;
                const int left = labelLeft + labelWidth + 10;
                const QString message = QString::fromStdString(*service.message);
                const int width =
                    std::min(ItemCanvas::textWidth(message, messageFont), std::max(0, right - gap - left));
                canvas.drawLine(message, messageFont, tertiary,
                                QRect(right - gap - width, y, width, rowHeight));
            }
            canvas.drawLine(label, labelFont, canvas.color(systemColor(SystemColor::primary)),
                            QRect(labelLeft, y, labelWidth, rowHeight));
        }
        y += rowHeight;
    }
    return y;
}

int StatusRows::layCompact(ItemCanvas &canvas) const
{
    const QFont labelFont = pixelFont(8, QFont::Medium);
    const int labelHeight = ItemCanvas::linesHeight(1, labelFont);
    // Room for the dot's shadow below it.
    const int height = 1 + 12 + 4 + labelHeight + 2;
    int x = 0;
    for (std::size_t i = 0; i < m_model->services.size(); ++i) {
        const auto &service = m_model->services[i];
        const QString label = QString::fromStdString(service.label);
        // A cell is never narrower than its dot, so a short name still gets a 12-wide target.
        const int width = std::max(12, ItemCanvas::textWidth(label, labelFont));
        const QRect cell(x, 0, width, height);
        canvas.hit(cell, int(i));
        // Drawing is skipped when the canvas has no painter; the hit boxes are still recorded.
        if (canvas.painter()) {
            const QColor color = canvas.color(service.color);
            const QPointF centre(x + width / 2.0, 1 + 6);
            // A soft shadow in the dot's colour, 1 below it.
            for (int ring = 3; ring >= 1; --ring)
                canvas.fillCircle(centre + QPointF(0, 1), 12 + ring, withAlpha(color, 0.4 / (ring + 1)));
            canvas.fillCircle(centre, 12, color);
            canvas.drawLine(label, labelFont, canvas.color(systemColor(SystemColor::secondary)),
                            QRect(x, 1 + 12 + 4, width, labelHeight), Qt::AlignHCenter);
        }
        x += width + 6; // the row neither wraps nor scrolls
    }
    return height;
}

QString StatusRows::toolTipAt(const QPoint &pos) const
{
    // Only compact dots have tooltips; list rows already show their text.
    if (!m_model || !m_model->compact)
        return {};
    const int index = hitAt(pos);
    if (index < 0)
        return {};
    // Tooltips are rich text: a service's name shows as written, never as markup.
    return QStringLiteral("<p style='white-space:pre'>%1</p>")
        .arg(QString::fromStdString(m_model->services[std::size_t(index)].tooltip).toHtmlEscaped());
}

bool StatusRows::event(QEvent *event)
{
    // A tip built for empty space hides any tip still showing, and passing the dot's rectangle
    // lets Qt close the tip once the pointer leaves that dot. Returning true keeps the base class
    // from handling the event again.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString tip = toolTipAt(help->pos());
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this, serviceRect(hitAt(help->pos())));
        return true;
    }
    return PaintedBody::event(event);
}

void StatusRows::setHovered(int row)
{
    if (row == m_hovered)
        return;
    // The old hovered row becomes the leaving one and the fade restarts from 0, so one animation
    // drives both the fade-in and the fade-out.
    m_leaving = m_hovered;
    m_hovered = row;
    m_fade->stop();
    m_fade->start();
    update();
}

void StatusRows::mouseMoveEvent(QMouseEvent *event)
{
    PaintedBody::mouseMoveEvent(event);
    // Every row highlights, with a link or without; the compact dots do not.
    setHovered(m_model && !m_model->compact ? hitAt(event->position().toPoint()) : -1);
    // m_hovered is 0 or more only when the model exists and is not compact, so indexing here stays
    // inside the list.
    const bool link = m_hovered >= 0 && m_model->services[std::size_t(m_hovered)].url;
    setCursor(link ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void StatusRows::leaveEvent(QEvent *event)
{
    PaintedBody::leaveEvent(event);
    setHovered(-1);
}

void StatusRows::mouseReleaseEvent(QMouseEvent *event)
{
    PaintedBody::mouseReleaseEvent(event);
    // Only a left-button release on a list row opens a link; compact dots never open anything.
    if (event->button() != Qt::LeftButton || !m_model || m_model->compact)
        return;
    // The row under the release point is the one opened; where the press happened is not checked.
    const int index = hitAt(event->position().toPoint());
    if (index < 0)
        return;
    const auto &url = m_model->services[std::size_t(index)].url;
    if (url && m_onOpen)
        m_onOpen(*url);
}

} // namespace quillpane
