/*
 * Paints a stages card's chain of stages, horizontally or vertically, with a pulsing ring on each
 * stage under way. StagesChain keeps one looping QVariantAnimation per under-way stage, keyed by
 * the stage's index. Each animation's value drives its ring and each change asks for a repaint,
 * and the animations run only while the widget is shown. lay first measures on a separate canvas
 * to size the backing box, then lays out and paints again in the chosen direction. setCard
 * rebuilds the model, updates the header and the end label, chooses between the chain and the
 * empty state, and passes the chain a pointer to its model.
 */
#include "ui/items/StagesCardItemView.h"

#include "ui/items/ItemEmptyState.h"
#include "ui/items/ItemHeaderRow.h"
#include "ui/style/TextStyle.h"
#include "ui/widgets/LabelTone.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

namespace quillpane {

namespace {

constexpr int kCell = 50; // the least width of a stage in the horizontal chain
// Diameter of a stage's tinted circle.
constexpr int kCircle = 24;
// Diameter the pulse ring starts at; a row or the chain grows to it when a stage is under way.
constexpr int kRing = 28;

} // namespace

StagesChain::StagesChain(QWidget *parent)
    : PaintedBody(parent)
{
}

void StagesChain::setModel(const StagesItemModel *model)
{
    m_model = model;
    // A ring lives while its stage is under way: a stage that starts gets a new one, and one
    // that stops loses its ring with its phase.
    std::map<std::size_t, QVariantAnimation *> kept;
    // With a null model the loop keeps nothing, and every ring is deleted.
    for (std::size_t i = 0; model && i < model->stages.size(); ++i) {
        if (!model->stages[i].underWay)
            continue;
        // Rings are keyed by index, so a stage that keeps its index and stays under way keeps its
        // running ring without a restart.
        auto it = m_pulses.find(i);
        if (it != m_pulses.end()) {
            kept.emplace(i, it->second);
            m_pulses.erase(it);
            continue;
        }
        // A new ring loops forever from 0 to 1 each second, eased, and repaints on every value.
        auto *animation = new QVariantAnimation(this);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        animation->setDuration(1000);
        animation->setEasingCurve(QEasingCurve::InOutQuad);
        animation->setLoopCount(-1);
        connect(animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
        // It starts now only when the widget is visible; otherwise showEvent starts it.
        if (isVisible())
            animation->start();
        kept.emplace(i, animation);
    }
    // What remains in m_pulses belongs to stages that stopped or are gone, and is deleted.
    for (auto &[index, animation] : m_pulses)
        delete animation;
    m_pulses = std::move(kept);
    relayout();
}

int StagesChain::runningPulses() const
{
    return int(std::count_if(m_pulses.begin(), m_pulses.end(), [](const auto &entry) {
        return entry.second->state() == QAbstractAnimation::Running;
    }));
}

void StagesChain::showEvent(QShowEvent *event)
{
    PaintedBody::showEvent(event);
    for (auto &[index, animation] : m_pulses)
        animation->start();
}

void StagesChain::hideEvent(QHideEvent *event)
{
    PaintedBody::hideEvent(event);
    // Stopping on hide keeps a hidden chain from repainting on every frame.
    for (auto &[index, animation] : m_pulses)
        animation->stop();
}

// The ring's phase, from 0 to 1; it is 0 for a stage without a ring.
double StagesChain::pulse(std::size_t stage) const
{
    const auto it = m_pulses.find(stage);
    return it == m_pulses.end() ? 0.0 : it->second->currentValue().toDouble();
}

void StagesChain::paintCircle(ItemCanvas &canvas, std::size_t index, const QPointF &centre) const
{
    const auto &stage = m_model->stages[index];
    const QColor color = canvas.color(stage.color);
    // Only a painting canvas draws the ring, because it needs the raw painter for the opacity.
    if (stage.underWay && canvas.painter()) {
        // The ring grows by 30 % while it fades from 0.6 to nothing, then starts again.
        const double p = pulse(index);
        canvas.painter()->save();
        // For example, at p = 0.5 the ring is 28 * 1.15 = 32.2 across, at opacity 0.3.
        canvas.painter()->setOpacity(0.6 * (1 - p));
        canvas.fillCircle(centre, kRing * (1 + 0.3 * p), withAlpha(color, 0.3));
        canvas.painter()->restore();
    }
    canvas.fillCircle(centre, kCircle, withAlpha(color, 0.15));
    // The symbol sits in a 12 by 12 box on the circle's centre.
    canvas.symbol(QRectF(centre.x() - 6, centre.y() - 6, 12, 12), stage.symbol, color);
}

// Lays the stages out in one row. Each gets a cell of 50 or less, and with connectors the spare
// width goes into equal links between them.
int StagesChain::layHorizontal(ItemCanvas &canvas) const
{
    const auto &stages = m_model->stages;
    const int n = int(stages.size());
    // A margin of 4 on each side.
    const int inner = std::max(0, canvas.width() - 8);
    const bool linked = m_model->connectors && n > 1;
    int cell = kCell;
    int link = 0;
    // When 50 each does not fit, the cells shrink to an equal share and the links get nothing. For
    // example, inner 292 with 4 stages uses 200, so each link is (292 - 200) / 3 = 30; with 7
    // stages 350 is over 292, so each cell is 41.
    if (cell * n > inner)
        cell = inner / std::max(1, n);
    else if (linked)
        link = (inner - cell * n) / (n - 1);
    const int used = cell * n + link * (linked ? n - 1 : 0);
    // Centres the used width; an unlinked chain leaves the spare width on both sides.
    const int left = 4 + (inner - used) / 2;
    const bool anyRing = std::any_of(stages.begin(), stages.end(), [](const auto &s) { return s.underWay; });
    // The chain is as tall as the ring when any stage pulses, so all the circles share one centre
    // line.
    const int chainHeight = anyRing ? kRing : kCircle;
    int y = 8;
    const auto centreX = [&](int i) {
        return left + i * (cell + link) + cell / 2.0;
    };
    for (int i = 0; i < n; ++i) {
        // Each link bar runs from one cell's right edge to the next cell's left edge, 2 high on
        // the chain's middle, and fades between the link's two colours. links is indexed by i, so
        // it needs an entry for each gap.
        if (linked && i + 1 < n && canvas.painter()) {
            const QRectF bar(left + i * (cell + link) + cell, y + chainHeight / 2.0 - 1, link, 2);
            QLinearGradient gradient(bar.topLeft(), bar.topRight());
            gradient.setColorAt(0, canvas.color(m_model->links[i].from));
            gradient.setColorAt(1, canvas.color(m_model->links[i].to));
            canvas.painter()->fillRect(bar, gradient);
        }
        paintCircle(canvas, std::size_t(i), QPointF(centreX(i), y + chainHeight / 2.0));
    }
    y += chainHeight;
    if (m_model->showLabels) {
        y += 6;
        const QFont nameFont = pixelFont(10, QFont::Medium);
        const QFont labelFont = pixelFont(9, QFont::Normal);
        const bool anyLabel =
            std::any_of(stages.begin(), stages.end(), [](const auto &s) { return s.label; });
        const int nameHeight = ItemCanvas::linesHeight(1, nameFont);
        // Label height is reserved for every stage when any stage has a label, which keeps the
        // names aligned.
        const int labelHeight = anyLabel ? 2 + ItemCanvas::linesHeight(1, labelFont) : 0;
        // Each name is centred in a box one cell plus one link wide, so names can reach into the
        // gaps.
        const int room = cell + link;
        for (int i = 0; i < n; ++i) {
            const QRect box(int(centreX(i) - room / 2.0), y, room, nameHeight);
            canvas.drawLine(QString::fromStdString(stages[i].name), nameFont,
                            canvas.color(systemColor(SystemColor::primary)), box, Qt::AlignHCenter);
            if (stages[i].label)
                canvas.drawLine(QString::fromStdString(*stages[i].label), labelFont,
                                canvas.color(systemColor(SystemColor::tertiary)),
                                box.translated(0, nameHeight + 2), Qt::AlignHCenter);
        }
        y += nameHeight + labelHeight;
    }
    return y + 8;
}

// Lays the stages out in a column, with the circle at the left and the name and label wrapping to
// its right. Each row is as tall as the larger of the circle (or ring) and the text, plus 16.
int StagesChain::layVertical(ItemCanvas &canvas) const
{
    const auto &stages = m_model->stages;
    const QFont nameFont = pixelFont(12, QFont::Medium);
    const QFont labelFont = pixelFont(10, QFont::Normal);
    const int textLeft = 8 + kCircle + 12;
    // The text starts after the 8 margin, the 24 circle and a 12 gap, at 44.
    const int textWidth = std::max(1, canvas.width() - textLeft - 8);
    int y = 4;
    for (std::size_t i = 0; i < stages.size(); ++i) {
        const QStringList name =
            ItemCanvas::lines(QString::fromStdString(stages[i].name), nameFont, textWidth, 0);
        QStringList label;
        if (stages[i].label)
            label = ItemCanvas::lines(QString::fromStdString(*stages[i].label), labelFont, textWidth, 0);
        const int textHeight = ItemCanvas::linesHeight(int(name.size()), nameFont) +
            (stages[i].label ? 2 + ItemCanvas::linesHeight(int(label.size()), labelFont) : 0);
        // For example, a ring row whose text is 15 high is max(28, 15) + 16 = 44 tall.
        const int rowHeight = std::max(stages[i].underWay ? kRing : kCircle, textHeight) + 16;
        if (canvas.shows(y, rowHeight)) {
            paintCircle(canvas, i, QPointF(8 + kCircle / 2.0, y + rowHeight / 2.0));
            // The text block is centred vertically in the row, as the circle is.
            const int top = y + (rowHeight - textHeight) / 2;
            const int nameHeight = ItemCanvas::linesHeight(int(name.size()), nameFont);
            canvas.drawLines(name, nameFont, canvas.color(systemColor(SystemColor::primary)),
                             QRect(textLeft, top, textWidth, nameHeight));
            if (stages[i].label)
                canvas.drawLines(
                    label, labelFont, canvas.color(systemColor(SystemColor::tertiary)),
                    QRect(textLeft, top + nameHeight + 2, textWidth, textHeight - nameHeight - 2));
        }
        y += rowHeight;
        // Connectors sit between rows, 16 high and 2 wide, under the circle's centre at x 20.
        if (m_model->connectors && i + 1 < stages.size()) {
            if (canvas.painter()) {
                const QRectF bar(8 + 11, y, 2, 16);
                QLinearGradient gradient(bar.topLeft(), bar.topRight());
                gradient.setColorAt(0, canvas.color(m_model->links[i].from));
                gradient.setColorAt(1, canvas.color(m_model->links[i].to));
                canvas.painter()->fillRect(bar, gradient);
            }
            y += 16;
        }
    }
    return y + 4;
}

int StagesChain::lay(ItemCanvas &canvas) const
{
    // With no model or no stages, the height is zero and nothing is drawn.
    if (!m_model || m_model->stages.empty())
        return 0;
    // The box first, from a measuring pass: the rows are painted over it.
    if (canvas.painter()) {
        ItemCanvas measure(*this, canvas.width());
        const int height = m_model->vertical ? layVertical(measure) : layHorizontal(measure);
        const QRectF box(0, 0, canvas.width(), height);
        canvas.fill(box, 8, canvas.color(systemColor(SystemColor::textBackground), 0.5));
        canvas.stroke(box, 8, canvas.color(systemColor(SystemColor::primary), 0.08));
    }
    return m_model->vertical ? layVertical(canvas) : layHorizontal(canvas);
}

namespace {

// Look of the empty state for a card without stages.
EmptyStateLook emptyLook()
{
    EmptyStateLook look;
    look.symbol = "arrow.right.circle";
    look.fillOpacity = 0.03;
    return look;
}

} // namespace

// The end text sits at the trailing end of the header. The chain and the empty state are stacked,
// and after setCard only one is visible.
StagesCardItemView::StagesCardItemView(QWidget *parent)
    : ItemColumnView(parent)
    , m_end(new QLabel(this))
    , m_chain(new StagesChain(this))
    , m_empty(new ItemEmptyState(emptyLook(), "No stages", this))
{
    m_end->setTextFormat(Qt::PlainText);
    m_end->setFont(pixelFont(10, QFont::Medium));
    setLabelTone(m_end, systemColor(SystemColor::secondary));
    headerRow()->addTrailing(m_end);
    addPart(m_chain);
    addPart(m_empty);
}

void StagesCardItemView::setCard(const CardData &card)
{
    m_card = card;
    // Rebuilt before setModel, because the chain holds a pointer to this member.
    m_model = stagesItemModel(card);
    showHeader(m_model.header);
    showCaption(m_model.subtitle);
    m_end->setText(QString::fromStdString(m_model.endText));
    m_end->setVisible(!m_model.endText.empty());
    const bool empty = m_model.stages.empty();
    m_chain->setVisible(!empty);
    m_empty->setVisible(empty);
    // setModel also matches the rings to the new stages, keeping those of stages still under way.
    m_chain->setModel(&m_model);
}

} // namespace quillpane
