/*
 * Draws an AI agent tracker's card: a header with badge, name and a Live capsule, then either a
 * loading row or a metrics block with cost and token figures, per-kind token counts, a cost
 * sparkline, a session line and an optional checkpoint section. The constructor builds every
 * widget once. setMetrics() turns the metrics into an AgentCardModel, and apply() only shows,
 * hides and fills widgets from it, skipping a model equal to the last one. Labels are made through
 * label(), which records each label with its color so applyColors() can resolve all label colors
 * again when the palette changes.
 */
#include "ui/agents/AIAgentCardView.h"

#include "agents/AgentMetrics.h"
#include "ui/agents/AgentBadge.h"
#include "ui/agents/AgentDateFormatter.h"
#include "ui/agents/CheckpointSectionView.h"
#include "ui/agents/CostSparklineChart.h"
#include "ui/style/CardColors.h"
#include "ui/style/TextStyle.h"
#include "ui/widgets/ActivityIndicator.h"
#include "ui/widgets/ChromeDivider.h"
#include "ui/widgets/SymbolView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quillpane {

namespace {

// Used for the card and its two shadow layers alike.
constexpr double kCornerRadius = 12;

// The green dot and "Live" on a pale green capsule.
class LiveIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit LiveIndicator(QWidget *parent)
        : QWidget(parent)
    {
        m_font = pixelFont(10, QFont::Medium);
        const QFontMetricsF metrics(m_font);
        const double textWidth = metrics.horizontalAdvance(QStringLiteral("Live"));
        // Width is 8 leading padding, 6 for the dot, a 4 gap, the text and 8 trailing, so a
        // 20-pixel text gives 46; height is 4 + max(6, text height) + 4.
        setFixedSize(static_cast<int>(std::ceil(8 + 6 + 4 + textWidth + 8)),
                     static_cast<int>(std::ceil(4 + std::max(6.0, metrics.height()) + 4)));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor green = resolvedColor(systemColor(SystemColor::green), *this);
        const QRectF box(rect());
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(green, 0.1));
        // A radius of half the height gives the capsule round ends.
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        painter.setBrush(green);
        // The 6-point dot sits 8 in from the left, centered vertically.
        painter.drawEllipse(QRectF(8, (box.height() - 6) / 2, 6, 6));
        painter.setPen(green);
        painter.setFont(m_font);
        // The text starts at 18, past the padding, dot and gap (8 + 6 + 4).
        painter.drawText(box.adjusted(18, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Live"));
    }

private:
    QFont m_font;
};

// Wraps a divider so it is inset by padding on each side rather than running the full width.
QWidget *paddedDivider(QWidget *parent, int padding)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(padding, 0, padding, 0);
    row->addWidget(new ChromeDivider(box));
    return box;
}

// Colors are stored as ints in m_tinted; applyColors casts them back to SystemColor.
int tone(SystemColor color)
{
    return static_cast<int>(color);
}

} // namespace

QLabel *AIAgentCardView::label(int pixels, QFont::Weight weight, int color, QWidget *parent)
{
    auto *l = new QLabel(parent);
    // Names and figures from outside are shown as they are, never as markup.
    l->setTextFormat(Qt::PlainText);
    l->setFont(pixelFont(pixels, weight));
    // Every label made here is recorded with its color for later recoloring.
    m_tinted.emplace_back(l, color);
    return l;
}

AIAgentCardView::AIAgentCardView(std::string trackerId, CheckpointManager *checkpoints, QWidget *parent,
                                 const std::string &localeId, const std::string &zoneId)
    : QWidget(parent)
    , m_trackerId(std::move(trackerId))
    , m_checkpoints(checkpoints)
    , m_dates(std::make_unique<AgentDateFormatter>(localeId, zoneId))
{
    const int primary = tone(SystemColor::primary);
    const int secondary = tone(SystemColor::secondary);
    const int tertiary = tone(SystemColor::tertiary);

    auto *column = new QVBoxLayout(this);
    // Room below for the shadow.
    column->setContentsMargins(0, 0, 0, 2);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 16, 16, 16);
    header->setSpacing(10);
    m_badge = new AgentBadge(32, 8, 14, this);
    header->addWidget(m_badge);
    m_name = label(14, QFont::DemiBold, primary, this);
    header->addWidget(m_name);
    header->addStretch(1);
    m_live = new LiveIndicator(this);
    header->addWidget(m_live);
    column->addLayout(header);
    // A divider inset 16 on each side separates the header from the body.
    column->addWidget(paddedDivider(this, 16));

    // The loading row and the metrics block are alternatives; apply shows exactly one of them.
    m_loading = new QWidget(this);
    auto *loadingRow = new QHBoxLayout(m_loading);
    loadingRow->setContentsMargins(24, 24, 24, 24);
    loadingRow->addStretch(1);
    loadingRow->addWidget(new ActivityIndicator(13, m_loading, 16));
    QLabel *loadingText = label(12, QFont::Normal, secondary, m_loading);
    loadingText->setText(QStringLiteral("Loading metrics..."));
    loadingRow->addWidget(loadingText);
    loadingRow->addStretch(1);
    column->addWidget(m_loading);

    m_metrics = new QWidget(this);
    auto *metrics = new QVBoxLayout(m_metrics);
    metrics->setContentsMargins(16, 16, 16, 16);
    metrics->setSpacing(12);

    auto *headline = new QHBoxLayout;
    headline->setSpacing(16);
    // Builds one headline figure: an icon beside a value label and a caption, writing the value
    // label into the given reference so apply can fill it.
    auto statItem = [&](const char *icon, const char *caption, QLabel *&value) {
        auto *item = new QHBoxLayout;
        item->setSpacing(8);
        item->addWidget(new SymbolView(icon, 12, systemColor(SystemColor::secondary), m_metrics));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        value = label(18, QFont::DemiBold, primary, m_metrics);
        texts->addWidget(value);
        QLabel *l = label(10, QFont::Normal, tertiary, m_metrics);
        l->setText(QString::fromUtf8(caption));
        texts->addWidget(l);
        item->addLayout(texts);
        headline->addLayout(item);
    };
    statItem("dollarsign.circle.fill", "today", m_costValue);
    statItem("number.circle.fill", "tokens", m_tokenValue);
    headline->addStretch(1);
    metrics->addLayout(headline);

    m_tokenKinds = new QWidget(m_metrics);
    auto *kinds = new QHBoxLayout(m_tokenKinds);
    kinds->setContentsMargins(0, 0, 0, 0);
    kinds->setSpacing(10);
    // Four kind labels are made in this order; apply fills m_kindCounts by the same index from the
    // model's token kinds.
    for (const char *kind : { "In", "Out", "CacheR", "CacheW" }) {
        auto *pair = new QHBoxLayout;
        pair->setSpacing(3);
        QLabel *name = label(10, QFont::Normal, tertiary, m_tokenKinds);
        name->setText(QString::fromUtf8(kind));
        pair->addWidget(name);
        QLabel *count = label(10, QFont::Normal, secondary, m_tokenKinds);
        pair->addWidget(count);
        m_kindCounts.push_back(count);
        kinds->addLayout(pair);
    }
    kinds->addStretch(1);
    metrics->addWidget(m_tokenKinds);

    m_history = new QWidget(m_metrics);
    auto *history = new QVBoxLayout(m_history);
    history->setContentsMargins(0, 0, 0, 0);
    history->setSpacing(6);
    m_chart = new CostSparklineChart(m_history);
    history->addWidget(m_chart);
    // The caption under the sparkline is filled from the model's cost caption.
    m_costCaption = label(10, QFont::Normal, tertiary, m_history);
    history->addWidget(m_costCaption);
    metrics->addWidget(m_history);

    m_sessionDivider = new ChromeDivider(m_metrics);
    metrics->addWidget(m_sessionDivider);
    m_session = new QWidget(m_metrics);
    auto *session = new QHBoxLayout(m_session);
    session->setContentsMargins(0, 0, 0, 0);
    session->setSpacing(8);
    session->addWidget(new SymbolView("clock", 11, systemColor(SystemColor::secondary), m_session));
    // The session text's color changes in apply, between the secondary and tertiary tones.
    m_sessionText = label(11, QFont::Normal, secondary, m_session);
    session->addWidget(m_sessionText);
    m_sessionStarted = label(11, QFont::Normal, tertiary, m_session);
    session->addWidget(m_sessionStarted);
    session->addStretch(1);
    metrics->addWidget(m_session);

    m_projectDivider = new ChromeDivider(m_metrics);
    metrics->addWidget(m_projectDivider);
    // The project box stays empty until apply adds a checkpoint section.
    m_projectBox = new QVBoxLayout;
    m_projectBox->setContentsMargins(0, 0, 0, 0);
    metrics->addLayout(m_projectBox);
    column->addWidget(m_metrics);
    column->addStretch(1);

    // Colors are resolved once here; later they follow palette changes.
    applyColors();
    // The widgets are filled from the model for no metrics before the first real update.
    setMetrics(nullptr, AgentTime {});
}

AIAgentCardView::~AIAgentCardView() = default;

void AIAgentCardView::setMetrics(const AgentMetrics *metrics, AgentTime now)
{
    AgentCardModel model = agentCardModel(m_trackerId, metrics, now, *m_dates);
    // The first call always applies because m_applied starts false.
    if (m_applied && model == m_model)
        return;
    apply(model);
    m_model = std::move(model);
    m_applied = true;
}

void AIAgentCardView::apply(const AgentCardModel &model)
{
    m_badge->setLook(model.look);
    m_name->setText(QString::fromStdString(model.look.name));
    m_live->setVisible(model.showsLive);
    m_loading->setVisible(model.loading);
    m_metrics->setVisible(!model.loading);
    // While loading, the metrics widgets keep their old texts but are hidden.
    if (model.loading)
        return;

    m_costValue->setText(QString::fromStdString(model.cost.value));
    m_tokenValue->setText(QString::fromStdString(model.tokens.value));
    m_tokenKinds->setVisible(model.showsTokenKinds);
    // Count labels with no matching kind are emptied; a model with two kinds leaves CacheR and
    // CacheW blank.
    for (std::size_t i = 0; i < m_kindCounts.size(); ++i)
        m_kindCounts[i]->setText(i < model.tokenKinds.size()
                                     ? QString::fromStdString(TokenBreakdown::formattedCount(model.tokenKinds[i].count))
                                     : QString());
    m_history->setVisible(model.showsCostHistory);
    m_chart->setData(model.chartData);
    m_costCaption->setText(QString::fromStdString(model.costCaption));

    // The divider and session row show only when the model has a session line.
    const bool session = model.sessionLine != AgentSessionLine::none;
    m_sessionDivider->setVisible(session);
    m_session->setVisible(session);
    m_sessionText->setText(QString::fromStdString(model.sessionText));
    m_sessionStarted->setVisible(model.sessionStarted.has_value());
    m_sessionStarted->setText(QString::fromStdString(model.sessionStarted.value_or(std::string())));
    // "Last active" is written in the tertiary style, a current session in the secondary.
    const SystemColor sessionTone =
        model.sessionLine == AgentSessionLine::lastActive ? SystemColor::tertiary : SystemColor::secondary;
    // The stored color is updated too, so a later palette change keeps the session tone.
    for (auto &[l, color] : m_tinted)
        if (l == m_sessionText)
            color = tone(sessionTone);
    // The new color is applied now, without waiting for a palette change.
    setLabelColor(m_sessionText, resolvedColor(systemColor(sessionTone), *this));

    // The checkpoint section needs both a project name and a checkpoint manager.
    const bool project = model.projectName.has_value() && m_checkpoints;
    // An existing section is dropped when there is no project any more, or when its name or
    // directory differs from the model's.
    if (m_section && (!project || m_section->projectName() != *model.projectName ||
                      m_section->projectDirectory() != *model.projectDirectory)) {
        delete m_section;
        m_section = nullptr;
    }
    // A new section is built for the current project and added to the otherwise empty project box.
    if (project && !m_section) {
        m_section = new CheckpointSectionView(*model.projectName, *model.projectDirectory, *m_checkpoints,
                                              *m_dates, m_metrics);
        m_projectBox->addWidget(m_section);
    }
    // The divider above the project shows only with the section.
    m_projectDivider->setVisible(project);
}

QStringList AIAgentCardView::visibleTexts() const
{
    QStringList texts;
    // isVisibleTo(this) counts labels as visible even while the card itself is not shown, and
    // skips labels in hidden rows; empty texts are left out.
    for (QLabel *l : findChildren<QLabel *>())
        if (l->isVisibleTo(this) && !l->text().isEmpty())
            texts.append(l->text());
    return texts;
}

void AIAgentCardView::applyColors()
{
    for (const auto &[l, color] : m_tinted)
        setLabelColor(l, resolvedColor(systemColor(static_cast<SystemColor>(color)), *this));
}

void AIAgentCardView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Colors are resolved against this widget, so a palette change means resolving them all again.
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}

void AIAgentCardView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The card stops 2 points short of the bottom, leaving room for the shadow.
    const QRectF card = QRectF(rect()).adjusted(0, 0, 0, -2);
    // A soft shadow a point below the card.
    painter.setBrush(QColor(0, 0, 0, 10));
    painter.drawRoundedRect(card.adjusted(-0.5, 1, 0.5, 2), kCornerRadius + 1, kCornerRadius + 1);
    painter.setBrush(QColor(0, 0, 0, 20));
    painter.drawRoundedRect(card.translated(0, 1), kCornerRadius, kCornerRadius);
    painter.setBrush(resolvedColor(systemColor(SystemColor::controlBackground), *this));
    painter.drawRoundedRect(card, kCornerRadius, kCornerRadius);
}

} // namespace quillpane

#include "AIAgentCardView.moc"
