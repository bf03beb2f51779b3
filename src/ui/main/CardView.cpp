/*
 * Builds a card tile: a header with name, stale badge, cloud button and hover toolbar, then the
 * stale and repair banners and the content view, all painted through a TileEffect over a rounded
 * background. refresh recomputes the CardTileModel from m_state and inputs() and pushes it into
 * the child widgets; the constructor, setCardState, setServices and the uploader's failuresChanged
 * signal all lead there. For an AI-agent card refresh hides the tile, drops the shadow and shows
 * an AIAgentCardView fed by the agent manager's metrics signal. Hovering runs a zoom on the
 * effect's scale and, 50 ms later, a slide on the toolbar's progress.
 */
#include "ui/main/CardView.h"
#include "cloud/CardSyncUploader.h"

#include "ui/widgets/ElidedLabel.h"

#include "agents/AIAgentManager.h"
#include "ui/agents/AIAgentCardView.h"

#include "ui/main/CardContentView.h"
#include "ui/main/CardStateWidgets.h"
#include "ui/main/MenuBarPresence.h"
#include "ui/style/CardColors.h"
#include "ui/style/SymbolCatalog.h"
#include "ui/style/TextStyle.h"
#include "ui/widgets/ModernIconButton.h"
#include "ui/widgets/TileEffect.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <vector>

namespace quillpane {

namespace {

// Shared by TileEffect and paintEvent, so the painted background and the effect's shape use the
// same corners.
constexpr double kCornerRadius = 28;
// Hovered tiles grow by one percent.
constexpr double kHoverScale = 1.01;
// Pixels the toolbar's inner row sits to the right at progress 0; at 0.5 placeInner shifts it
// qRound(5) = 5.
constexpr double kToolbarSlide = 10;

// A bare symbol that is clicked: the cloud-sync button.
class SymbolButton : public QAbstractButton
{
    Q_OBJECT
public:
    SymbolButton()
    {
        setCursor(Qt::ArrowCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    void setSymbol(const std::string &symbol, const AdaptiveColor &tint)
    {
        m_symbol = symbol;
        m_tint = tint;
        update();
    }
    const std::string &symbol() const { return m_symbol; }
    // The 12x12 symbol is centred in this box: for an 18x18 rect the centres are (9,9) and (6,6),
    // so the box moves by (3,3).
    QSize sizeHint() const override { return { 18, 18 }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(QPointF(0, 0), QSizeF(12, 12));
        SymbolCatalog::paint(painter, box.translated(QRectF(rect()).center() - box.center()), m_symbol,
                             resolvedColor(m_tint, *this));
    }

private:
    std::string m_symbol;
    AdaptiveColor m_tint;
};

// The buttons that fade and slide in under the pointer. Invisible, they keep their width.
// The tile already paints through an effect, and Qt cannot nest effects reliably, so the fade
// paints a snapshot of the buttons at the fading opacity; the live buttons show once in place.
class HoverToolbar : public QWidget
{
    Q_OBJECT
public:
    HoverToolbar()
        : m_inner(new QWidget(this))
        , m_row(new QHBoxLayout(m_inner))
    {
        m_row->setContentsMargins(0, 0, 0, 0);
        m_row->setSpacing(6);
        // Starts hidden with no snapshot, so nothing shows until the first hover.
        setProgress(0);
    }

    QHBoxLayout *row() const { return m_row; }
    QWidget *inner() const { return m_inner; }

    // 0: hidden and shifted right; 1: in place.
    void setProgress(double progress)
    {
        const bool fading = progress > 0 && progress < 1;
        // A snapshot is taken only on entering the fading range from 0 or 1; 0 to 0.2 snapshots,
        // then 0.2 to 0.6 reuses it, so the buttons are not re-rendered each frame.
        if (fading && !(m_progress > 0 && m_progress < 1))
            m_snapshot = snapshot();
        m_progress = progress;
        // Below 1 only the snapshot is painted; the live buttons appear only once fully in place.
        m_inner->setVisible(progress >= 1);
        if (!fading)
            m_snapshot = QPixmap();
        placeInner();
        update();
    }
    double progress() const { return m_progress; }

    // Both hints come from the inner row even while it is hidden, which keeps the header's width
    // steady.
    QSize sizeHint() const override { return m_inner->sizeHint(); }
    QSize minimumSizeHint() const override { return m_inner->sizeHint(); }

protected:
    void resizeEvent(QResizeEvent *) override { placeInner(); }
    void paintEvent(QPaintEvent *) override
    {
        // At 0 and at 1 there is no snapshot: nothing shows at 0, and at 1 the live buttons paint
        // themselves.
        if (m_snapshot.isNull())
            return;
        QPainter painter(this);
        painter.setOpacity(std::clamp(m_progress, 0.0, 1.0));
        // Drawn at the inner row's current position, so the fading image slides with it.
        painter.drawPixmap(m_inner->pos(), m_snapshot);
    }

private:
    // The buttons alone on a clear ground: the tile shows through around them.
    QPixmap snapshot() const
    {
        const qreal ratio = devicePixelRatioF();
        // Sized in device pixels: a 60x24 row at ratio 2 gives a 120x48 pixmap that still draws at
        // 60x24.
        QPixmap pixmap(m_inner->size() * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        // Only DrawChildren is passed, so no window background is drawn and the transparent fill
        // stays around the buttons.
        m_inner->render(&pixmap, QPoint(), QRegion(), QWidget::DrawChildren);
        return pixmap;
    }

    void placeInner()
    {
        // Progress 0 puts the row 10 px right, progress 1 at 0; the width stays the toolbar's own,
        // and the overflow is clipped.
        m_inner->setGeometry(qRound((1 - m_progress) * kToolbarSlide), 0, width(), height());
    }

    QWidget *m_inner;
    QHBoxLayout *m_row;
    QPixmap m_snapshot;
    double m_progress = 0;
};

} // namespace

// Holds raw pointers to objects owned by their Qt parents; only the agent view is also deleted by
// hand when it is replaced.
struct CardView::Parts
{
    TileEffect *effect = nullptr;
    QVariantAnimation *zoom = nullptr;
    QVariantAnimation *slide = nullptr;
    QTimer *slideDelay = nullptr;

    QWidget *tile = nullptr;
    ElidedLabel *name = nullptr;
    StaleDataBadge *badge = nullptr;
    SymbolButton *cloud = nullptr;
    HoverToolbar *toolbar = nullptr;
    QList<ModernIconButton *> buttons;
    // Mirrors the order of buttons and is compared in refresh to decide whether they must be
    // rebuilt.
    std::vector<TileAction> buttonActions;
    StaleDataBanner *staleBanner = nullptr;
    FileAccessRepairBanner *repairBanner = nullptr;
    CardContentView *content = nullptr;

    AIAgentCardView *agent = nullptr;
    // The manager the agent view follows.
    QMetaObject::Connection agentUpdates;
    // The manager and checkpoints the agent view was built with, compared in showAgentView to
    // detect changed services.
    AIAgentManager *agentManager = nullptr;
    CheckpointManager *agentCheckpoints = nullptr;
};

CardView::CardView(const CardState &state, CardViewCallbacks callbacks, CardTileServices services,
                   QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_callbacks(std::move(callbacks))
    , m_services(std::move(services))
    , m_parts(new Parts)
{
    Parts &p = *m_parts;
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    p.tile = new QWidget(this);
    auto *stack = new QVBoxLayout(p.tile);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto *header = new QWidget(p.tile);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(14, 12, 14, 2);
    headerRow->setSpacing(8);
    p.name = new ElidedLabel;
    QFont nameFont = font();
    nameFont.setPixelSize(14);
    nameFont.setWeight(QFont::DemiBold);
    p.name->setFont(nameFont);
    headerRow->addWidget(p.name);
    p.badge = new StaleDataBadge(header);
    headerRow->addWidget(p.badge);
    headerRow->addStretch(1);
    p.cloud = new SymbolButton;
    QObject::connect(p.cloud, &QAbstractButton::clicked, this, [this] { toggleCloudSync(); });
    headerRow->addWidget(p.cloud);
    p.toolbar = new HoverToolbar;
    headerRow->addWidget(p.toolbar);
    stack->addWidget(header);

    p.staleBanner = new StaleDataBanner(p.tile);
    stack->addWidget(p.staleBanner);
    // Through this tile, so the banner follows a later setServices.
    p.repairBanner = new FileAccessRepairBanner(
        m_state.config.id,
        [this](const Uuid &id) {
            if (m_services.reauthorizeFileAccess)
                m_services.reauthorizeFileAccess(id);
        },
        p.tile);
    stack->addWidget(p.repairBanner);

    auto *contentArea = new QWidget(p.tile);
    auto *contentBox = new QVBoxLayout(contentArea);
    contentBox->setContentsMargins(14, 6, 14, 12);
    contentBox->setSpacing(0);
    p.content = new CardContentView(m_services.actions, m_services.items, contentArea);
    contentBox->addWidget(p.content);
    stack->addWidget(contentArea);
    root->addWidget(p.tile);

    p.effect = new TileEffect(this, kCornerRadius);
    setGraphicsEffect(p.effect);

    // The zoom follows a soft spring: quick, with a touch of overshoot.
    p.zoom = new QVariantAnimation(this);
    p.zoom->setDuration(350);
    p.zoom->setEasingCurve(QEasingCurve(QEasingCurve::OutBack));
    QObject::connect(p.zoom, &QVariantAnimation::valueChanged, this,
                     [this](const QVariant &value) { m_parts->effect->setScale(value.toDouble()); });
    // The toolbar follows the zoom a moment later.
    p.slide = new QVariantAnimation(this);
    p.slide->setDuration(300);
    p.slide->setEasingCurve(QEasingCurve(QEasingCurve::OutCubic));
    QObject::connect(p.slide, &QVariantAnimation::valueChanged, this,
                     [this](const QVariant &value) { m_parts->toolbar->setProgress(value.toDouble()); });
    p.slideDelay = new QTimer(this);
    p.slideDelay->setSingleShot(true);
    p.slideDelay->setInterval(50);
    // Restarted on every hover change, so an enter and leave within 50 ms produce one slide, aimed
    // by m_hovering as it stands when the timer fires.
    QObject::connect(p.slideDelay, &QTimer::timeout, this, [this] {
        m_parts->slide->stop();
        // Starting from the current progress lets a reversed slide continue from where it is,
        // without a jump.
        m_parts->slide->setStartValue(m_parts->toolbar->progress());
        m_parts->slide->setEndValue(m_hovering ? 1.0 : 0.0);
        m_parts->slide->start();
    });

    // Connected before the first refresh, so upload failures reported from then on reach the
    // model.
    watchUploader();
    refresh();
}

CardView::~CardView()
{
    // Only the holder goes here; the widgets it points to are children and are deleted by QWidget
    // afterwards.
    delete m_parts;
}

void CardView::setCardState(const CardState &state)
{
    m_state = state;
    refresh();
}

void CardView::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

void CardView::setServices(CardTileServices services)
{
    m_services = std::move(services);
    watchUploader();
    refresh();
}

void CardView::watchUploader()
{
    // Drops the old connection first, so replacing the services never leaves two refreshes per
    // failure signal.
    QObject::disconnect(m_uploaderConnection);
    if (m_services.uploader)
        m_uploaderConnection =
            connect(m_services.uploader, &CardSyncUploader::failuresChanged, this, [this] { refresh(); });
}

bool CardView::isInMenuBar() const
{
    return quillpane::isInMenuBar(m_state);
}

double CardView::scale() const
{
    return m_parts->effect->scale();
}

double CardView::toolbarOpacity() const
{
    return std::clamp(m_parts->toolbar->progress(), 0.0, 1.0);
}

CardContentView *CardView::content() const
{
    return m_parts->content;
}

QList<ModernIconButton *> CardView::toolbarButtons() const
{
    // In agent mode the buttons still exist but are hidden with the tile, so none are reported.
    return m_model.agentTrackerId ? QList<ModernIconButton *> {} : m_parts->buttons;
}

QAbstractButton *CardView::cloudButton() const
{
    return m_parts->cloud;
}

QLabel *CardView::nameLabel() const
{
    return m_parts->name;
}

StaleDataBanner *CardView::staleBanner() const
{
    return m_parts->staleBanner;
}

AIAgentCardView *CardView::agentView() const
{
    return m_parts->agent;
}

void CardView::refresh()
{
    Parts &p = *m_parts;
    m_model = cardTileModel(m_state, inputs());

    // The agent branch skips every tile update; paintEvent also skips the background while a
    // tracker id is set.
    if (m_model.agentTrackerId) {
        showAgentView(*m_model.agentTrackerId);
        p.tile->hide();
        p.effect->setShadow(false);
        update();
        return;
    }
    // Leaving agent mode deletes the view; showAgentView builds a new one if the card becomes an
    // agent card again.
    if (p.agent) {
        QObject::disconnect(p.agentUpdates);
        delete p.agent;
        p.agent = nullptr;
    }
    p.tile->show();
    p.effect->setShadow(true);

    p.name->setText(QString::fromStdString(m_model.name));
    applyColors();
    // The badge gets its own model from staleBadge, not a field of m_model.
    p.badge->setModel(quillpane::staleBadge(m_state));

    p.cloud->setVisible(m_model.cloud.visible);
    p.cloud->setSymbol(m_model.cloud.symbol, systemColor(m_model.cloud.tint));
    // The failure's description comes from the server: never read as markup.
    const QString cloudTip = QString::fromStdString(m_model.cloud.tooltip);
    // Plain tooltips pass through unchanged; only text Qt would read as rich text is escaped into
    // plain-text HTML.
    p.cloud->setToolTip(Qt::mightBeRichText(cloudTip) ? Qt::convertFromPlainText(cloudTip) : cloudTip);

    // Buttons are kept while the same set is shown, so a spin or hover carries over.
    std::vector<TileAction> actions;
    for (const ToolbarButtonModel &b : m_model.toolbar)
        actions.push_back(b.action);
    // Rebuilt only when the list of actions changes: hiding a card changes only the eye symbol and
    // tooltip, so the same buttons are kept and updated below.
    if (actions != p.buttonActions) {
        qDeleteAll(p.buttons);
        p.buttons.clear();
        for (const ToolbarButtonModel &b : m_model.toolbar) {
            auto *button = new ModernIconButton(b.symbol, systemColor(b.tint), p.toolbar->inner());
            const TileAction action = b.action;
            // Through the signal, so a callback that deletes this tile (and the button) is safe.
            QObject::connect(button, &QAbstractButton::clicked, this, [this, action] { runAction(action); });
            p.toolbar->row()->addWidget(button);
            p.buttons.append(button);
        }
        p.buttonActions = actions;
        // The toolbar's size hint follows its inner row, so the header layout must be told that
        // the width changed.
        p.toolbar->updateGeometry();
    }
    for (int i = 0; i < p.buttons.size(); ++i) {
        // Index i is valid because the buttons were built from this same toolbar list, so the two
        // have equal length and order.
        const ToolbarButtonModel &b = m_model.toolbar[static_cast<std::size_t>(i)];
        ModernIconButton *button = p.buttons[i];
        button->setSymbol(b.symbol);
        button->setTint(systemColor(b.tint));
        button->setLoading(b.spinning);
        button->setToolTip(QString::fromStdString(b.tooltip));
    }

    p.staleBanner->setModel(quillpane::staleBanner(m_state));
    // Kept in step with the state so the repair callback gets the current card id.
    p.repairBanner->setCardId(m_state.config.id);
    p.repairBanner->setVisible(m_model.repairBanner);
    p.content->setCardState(m_state);
    update();
}

void CardView::showAgentView(const std::string &trackerId)
{
    Parts &p = *m_parts;
    // The view is built with the checkpoints and follows one manager, so a change in either, or in
    // the tracker id, needs a new view.
    if (p.agent && (p.agent->trackerId() != trackerId || p.agentManager != m_services.agents ||
                    p.agentCheckpoints != m_services.checkpoints)) {
        QObject::disconnect(p.agentUpdates);
        delete p.agent;
        p.agent = nullptr;
    }
    if (!p.agent) {
        p.agent = new AIAgentCardView(trackerId, m_services.checkpoints, this);
        p.agentManager = m_services.agents;
        p.agentCheckpoints = m_services.checkpoints;
        // Added to the root layout, next to the hidden tile, so it takes the tile's place.
        layout()->addWidget(p.agent);
        if (AIAgentManager *agents = m_services.agents)
            p.agentUpdates = QObject::connect(agents, &AIAgentManager::agentMetricsChanged, p.agent,
                                              [this] { updateAgentView(); });
    }
    updateAgentView();
    p.agent->show();
}

void CardView::updateAgentView()
{
    Parts &p = *m_parts;
    if (!p.agent)
        return;
    // With no manager the view receives null metrics rather than being skipped.
    const AgentMetrics *metrics = p.agentManager ? p.agentManager->metrics(p.agent->trackerId()) : nullptr;
    const auto now = m_services.clock->now();
    // The clock's time since its epoch is passed as seconds in a double.
    p.agent->setMetrics(metrics, AgentTime(std::chrono::duration<double>(now.time_since_epoch())));
}

void CardView::applyColors()
{
    setLabelColor(m_parts->name, resolvedColor(systemColor(SystemColor::primary), *this));
}

void CardView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Only a palette change recolours the name label; other changes need nothing here.
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}

void CardView::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    Parts &p = *m_parts;
    p.zoom->stop();
    // Starting from the current scale lets a reversal continue smoothly: leaving at 1.006 animates
    // 1.006 to 1.0.
    p.zoom->setStartValue(p.effect->scale());
    p.zoom->setEndValue(hovering ? kHoverScale : 1.0);
    p.zoom->start();
    p.slideDelay->start();
}

void CardView::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    setHovering(true);
}

void CardView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setHovering(false);
}

void CardView::paintEvent(QPaintEvent *)
{
    if (m_model.agentTrackerId)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(resolvedColor(systemColor(SystemColor::controlBackground), *this));
    painter.drawRoundedRect(box, kCornerRadius, kCornerRadius);
    if (m_selected) {
        painter.setPen(QPen(resolvedColor(systemColor(SystemColor::blue), *this), 2));
        painter.setBrush(Qt::NoBrush);
        // A 2 px pen inset by 1 keeps the ring's stroke inside the widget, and the radius shrinks
        // by 1 to follow the background's curve.
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), kCornerRadius - 1, kCornerRadius - 1);
    }
}

} // namespace quillpane

#include "CardView.moc"
