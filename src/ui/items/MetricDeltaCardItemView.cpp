/*
 * Shows a metric card. setCard builds a MetricDeltaItemModel with the locale fixed at construction
 * and fills the header, the caption and the trailing period label. It then hands MetricFigure a
 * pointer to the view's own model. MetricFigure paints the value with its unit, a delta row with
 * symbol, text and optional percentage pill, and an optional sparkline. lay returns the height it
 * uses, and the steps that need a painter are skipped when the canvas has none, without changing
 * that height.
 */
#include "ui/items/MetricDeltaCardItemView.h"

#include "model/ValueTextContext.h"
#include "ui/items/ItemHeaderRow.h"
#include "ui/items/PaintedBody.h"
#include "ui/style/TextStyle.h"
#include "ui/widgets/LabelTone.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace quillpane {

// The value row, the delta row and the sparkline.
class MetricFigure : public ModelBody<MetricDeltaItemModel>
{
    Q_OBJECT
public:
    using ModelBody::ModelBody;

protected:
    int lay(ItemCanvas &canvas) const override
    {
        // Without a model the figure takes no height.
        if (!m_model)
            return 0;
        const int w = canvas.width();
        const QColor primary = canvas.color(systemColor(SystemColor::primary));
        const QColor delta = canvas.color(m_model->deltaColor);

        // The value and its unit share their first baseline.
        const QFont valueFont = pixelFont(28, QFont::Bold);
        const QFont suffixFont = pixelFont(14, QFont::Medium);
        const QFontMetrics valueMetrics(valueFont);
        const QString value = QString::fromStdString(m_model->valueText);
        // The value is clipped to the available width; the suffix starts 6 px after it.
        const int valueWidth = std::min(w, ItemCanvas::textWidth(value, valueFont));
        canvas.drawLine(value, valueFont, primary, QRect(0, 0, valueWidth, valueMetrics.height()));
        // The suffix sits inside the value row's height, so skipping it without a painter leaves
        // the measured height unchanged.
        if (m_model->suffix && canvas.painter()) {
            const QFontMetrics suffixMetrics(suffixFont);
            const int x = valueWidth + 6;
            // Offsetting by the ascent difference puts both baselines on one line; with ascents of
            // 26 and 13 px, the suffix starts 13 px down.
            const int top = valueMetrics.ascent() - suffixMetrics.ascent();
            canvas.drawLine(QString::fromStdString(*m_model->suffix), suffixFont,
                            canvas.color(systemColor(SystemColor::secondary)),
                            QRect(x, top, std::max(0, w - x), suffixMetrics.height()));
        }
        int y = valueMetrics.height() + 8;

        // The badge, then the pill, at the leading edge.
        const QFont deltaFont = pixelFont(12, QFont::DemiBold);
        const QFont pillFont = pixelFont(11, QFont::Medium);
        const QString pill = QString::fromStdString(m_model->percentText.value_or(std::string()));
        // The row is as tall as the larger of the delta text and, when present, the pill.
        const int rowHeight =
            std::max(QFontMetrics(deltaFont).height(),
                     m_model->percentText ? ItemCanvas::capsuleSize(pill, pillFont, 6, 2).height() : 0);
        // A 10 px symbol is centred vertically in the row; the delta text starts at 14, leaving a
        // 4 px gap after it.
        canvas.symbol(QRectF(0, y + (rowHeight - 10) / 2.0, 10, 10), m_model->deltaSymbol, delta);
        const QString deltaText = QString::fromStdString(m_model->deltaText);
        // The delta text gets whatever width remains after the 14 px symbol column.
        const int deltaWidth = std::min(std::max(0, w - 14), ItemCanvas::textWidth(deltaText, deltaFont));
        canvas.drawLine(deltaText, deltaFont, delta, QRect(14, y, deltaWidth, rowHeight));
        if (m_model->percentText) {
            const QSize size = ItemCanvas::capsuleSize(pill, pillFont, 6, 2);
            // The pill sits 8 px after the delta text, centred vertically, with 80 % text over a
            // 10 % fill of the delta colour.
            canvas.capsule(QPoint(14 + deltaWidth + 8, y + (rowHeight - size.height()) / 2), pill, pillFont,
                           withAlpha(delta, 0.8), withAlpha(delta, 0.1), 6, 2);
        }
        y += rowHeight;

        // Height for the sparkline (an 8 px gap plus 24 px) is counted only when there is data.
        if (!m_model->sparkline.empty()) {
            y += 8;
            paintSparkline(canvas, QRectF(0, y, w, 24), delta);
            y += 24;
        }
        return y;
    }

private:
    // The line first, the area over it, both in the delta's colour.
    void paintSparkline(ItemCanvas &canvas, const QRectF &frame, const QColor &color) const
    {
        QPainter *painter = canvas.painter();
        // Without a painter nothing is drawn, but lay has already counted the height.
        if (!painter)
            return;
        // The points are offsets within the frame's size, so each one is shifted by the frame
        // origin below.
        const auto points = sparklinePoints(m_model->sparkline, frame.width(), frame.height());
        QPainterPath line;
        QPainterPath area;
        // The area runs from the bottom-left corner along the points and back down to the
        // bottom-right corner, closing the region under the line.
        area.moveTo(frame.left(), frame.bottom());
        for (std::size_t i = 0; i < points.size(); ++i) {
            const QPointF p(frame.left() + points[i].first, frame.top() + points[i].second);
            if (i == 0)
                line.moveTo(p);
            else
                line.lineTo(p);
            area.lineTo(p);
        }
        area.lineTo(frame.right(), frame.bottom());
        area.closeSubpath();
        painter->save();
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->drawPath(line);
        // The vertical gradient fades from 20 % at the top to 5 % at the bottom.
        QLinearGradient gradient(frame.topLeft(), frame.bottomLeft());
        gradient.setColorAt(0, withAlpha(color, 0.2));
        gradient.setColorAt(1, withAlpha(color, 0.05));
        painter->setPen(Qt::NoPen);
        painter->setBrush(gradient);
        painter->drawPath(area);
        painter->restore();
    }
};

// An empty locale falls back to the current ValueTextContext locale, kept for the view's lifetime.
MetricDeltaCardItemView::MetricDeltaCardItemView(QWidget *parent, std::string locale)
    : ItemColumnView(parent)
    , m_locale(locale.empty() ? ValueTextContext::current().locale : std::move(locale))
    , m_period(new QLabel(this))
    , m_figure(new MetricFigure(this))
{
    // Plain text format keeps the period string from being read as markup.
    m_period->setTextFormat(Qt::PlainText);
    m_period->setFont(pixelFont(10, QFont::Medium));
    setLabelTone(m_period, systemColor(SystemColor::tertiary));
    headerRow()->addTrailing(m_period);
    addPart(m_figure);
}

void MetricDeltaCardItemView::setCard(const CardData &card)
{
    m_card = card;
    m_model = metricDeltaItemModel(card, m_locale);
    showHeader(m_model.header);
    showCaption(m_model.subtitle);
    m_period->setVisible(m_model.period.has_value());
    m_period->setText(QString::fromStdString(m_model.period.value_or(std::string())));
    // The figure keeps the address of the member model, which stays valid because the same member
    // is reassigned on each setCard.
    m_figure->setModel(&m_model);
}

} // namespace quillpane

#include "MetricDeltaCardItemView.moc"
