/*
 * Shows a gauge item as a centred ring with its caption below. setCard rebuilds the view's own
 * GaugeItemModel, passes its header and subtitle to the column layout, and hands the dial a
 * pointer to that member. The dial paints a faint full track, then the value's arc, then the value
 * text and an optional "of" line, both fitted to the ring's inner width. The pointer stays valid
 * because the model is a member of the view, and the dial is a child of the view.
 */
#include "ui/items/GaugeCardItemView.h"

#include "ui/style/TextStyle.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quillpane {

// The ring with the value's text in its middle. The stroke is centred on the circle, so the
// widget is larger than the ring by the line's width rather than clip it.
class GaugeDial : public QWidget
{
    Q_OBJECT
public:
    explicit GaugeDial(QWidget *parent)
        : QWidget(parent)
    {
        // Rounding up keeps a fractional line width from clipping the stroke's outer half.
        const int side = int(std::ceil(GaugeCardItemView::kDiameter + GaugeCardItemView::kLineWidth));
        setFixedSize(side, side);
    }
    void setModel(const GaugeItemModel *model)
    {
        m_model = model;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Nothing is painted until setModel has given a model.
        if (!m_model)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double d = GaugeCardItemView::kDiameter, line = GaugeCardItemView::kLineWidth;
        // The ring's square is centred in the widget, leaving half a line width on each side for
        // the stroke.
        const QRectF ring((width() - d) / 2, (height() - d) / 2, d, d);
        const auto strokeArc = [&](RingTrim trim, const QColor &color) {
            const auto arc = CompactGaugeView::arcFor(trim);
            // When arcFor returns no arc for a trim, that stroke is skipped.
            if (!arc)
                return;
            QPainterPath path;
            path.arcMoveTo(ring, arc->startDegrees);
            path.arcTo(ring, arc->startDegrees, arc->sweepDegrees);
            QPen pen(color, line, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
            pen.setMiterLimit(10);
            painter.strokePath(path, pen);
        };
        // The track is stroked first so the value's arc is painted over it.
        strokeArc({ CompactGaugeView::kTrackFrom, CompactGaugeView::kTrackTo },
                  withAlpha(resolvedColor(systemColor(SystemColor::primary), *this), 0.15));
        strokeArc(m_model->arc, resolvedColor(m_model->arcColor, *this));

        // Both lines shrink to 60 % of their size before they are cut.
        const int maxWidth = int(d - 2 * line - 12);
        // The usable width is the diameter less both line widths and a 12-pixel margin.
        const FittedLine value =
            fitOneLine(QString::fromStdString(m_model->valueText), pixelFont(16, QFont::Bold), maxWidth, 0.6);
        std::optional<FittedLine> of;
        if (m_model->ofLine)
            of = fitOneLine(QString::fromStdString(*m_model->ofLine), pixelFont(9, QFont::Medium), maxWidth,
                            0.6);
        const int valueHeight = QFontMetrics(value.font).height();
        const int ofHeight = of ? QFontMetrics(of->font).height() : 0;
        // The two lines, with a 2-pixel gap, are centred vertically as one block.
        const int block = valueHeight + (of ? 2 + ofHeight : 0);
        double y = (height() - block) / 2.0;
        painter.setFont(value.font);
        painter.setPen(resolvedColor(systemColor(SystemColor::primary), *this));
        painter.drawText(QRectF(0, y, width(), valueHeight), Qt::AlignCenter, value.text);
        if (of) {
            y += valueHeight + 2;
            painter.setFont(of->font);
            painter.setPen(resolvedColor(systemColor(SystemColor::tertiary), *this));
            painter.drawText(QRectF(0, y, width(), ofHeight), Qt::AlignCenter, of->text);
        }
    }

private:
    const GaugeItemModel *m_model = nullptr;
};

GaugeCardItemView::GaugeCardItemView(QWidget *parent)
    : ItemColumnView(parent)
    , m_dial(new GaugeDial(this))
{
    addPart(m_dial, Qt::AlignHCenter);
    setCaptionCentred(true);
}

void GaugeCardItemView::setCard(const CardData &card)
{
    m_card = card;
    m_model = gaugeItemModel(card);
    showHeader(m_model.header);
    showCaption(m_model.subtitle);
    // The address of m_model does not change when the model is reassigned; setModel calls update
    // so the new values get painted.
    m_dial->setModel(&m_model);
}

} // namespace quillpane

#include "GaugeCardItemView.moc"
