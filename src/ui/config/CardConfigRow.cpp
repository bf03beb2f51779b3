/*
 * Draws one card in the card list, plus a floating copy of it used as a drag image. CardConfigRow
 * builds its widgets once; setConfig fills texts and symbols from the cardList helpers, and
 * restyle colours the badges. restyle runs again on palette changes, because the style sheets hold
 * fixed colours. Hovering shows the edit and delete buttons and paints a faint highlight. Pressing
 * and moving past the drag distance starts a drag that carries the card's id as text. A drop on a
 * row passes that text to the drop action, whose answer decides whether the drop counts as a move.
 */
#include "ui/config/CardConfigRow.h"

#include "ui/config/CardListModel.h"
#include "ui/style/CardColors.h"
#include "ui/style/TextStyle.h"
#include "ui/widgets/GradientIconTile.h"
#include "ui/widgets/ModernIconButton.h"
#include "ui/widgets/PlainSymbolButton.h"
#include "ui/widgets/SymbolView.h"
#include "ui/widgets/WidgetImage.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace quillpane {

namespace {

QLabel *plainLabel(QWidget *parent, qreal points, QFont::Weight weight)
{
    auto *label = new QLabel(parent);
    // Card names and identifiers come from pushes and MCP: never rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(scaledFont(points, weight));
    return label;
}

// Writes a style-sheet rgba() colour with alpha as a fraction: opaque white becomes
// rgba(255,255,255,1).
QString rgba(const QColor &color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF());
}

// A capsule of the colour at `fill` behind the label's text.
void styleCapsule(QWidget &widget, const QColor &text, const QColor &fill, int padX, int padY)
{
    // A radius of half the hint height rounds the ends into semicircles: a 16-pixel-high label
    // gets an 8-pixel radius.
    const int radius = (widget.sizeHint().height()) / 2;
    widget.setStyleSheet(QStringLiteral("color:%1;background:%2;border-radius:%3px;padding:%4px %5px;")
                             .arg(rgba(text), rgba(fill))
                             .arg(radius)
                             .arg(padY)
                             .arg(padX));
}

} // namespace

CardConfigRowPreview::CardConfigRowPreview(const CardConfig &config, QWidget *parent)
    : QWidget(parent)
{
    // A translucent background and a kShadowMargin border around the plate leave room for the
    // shadow, blurred over 16 pixels and shifted 4 down, inside the pixmap.
    setAttribute(Qt::WA_TranslucentBackground);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(kShadowMargin, kShadowMargin, kShadowMargin, kShadowMargin);
    auto *plate = new QWidget(this);
    plate->setObjectName(QStringLiteral("previewPlate"));
    plate->setAttribute(Qt::WA_StyledBackground);
    plate->setStyleSheet(QStringLiteral("#previewPlate{background:%1;border-radius:10px;}")
                             .arg(rgba(resolvedColor(systemColor(SystemColor::controlBackground), *this))));
    plate->setFixedWidth(kWidth);
    auto *shadow = new QGraphicsDropShadowEffect(plate);
    shadow->setColor(QColor(0, 0, 0, 38));
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 4);
    plate->setGraphicsEffect(shadow);
    outer->addWidget(plate);
    auto *row = new QHBoxLayout(plate);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    const cardList::SourceTile tile = cardList::sourceTile(config);
    row->addWidget(new GradientIconTile(tile.symbol, tile.color, 36, 16, plate));
    QLabel *name = plainLabel(plate, 13, QFont::Medium);
    // The room for the name is the plate width minus the two 12-pixel side margins, the 36-pixel
    // tile and the 12-pixel gap: kWidth minus 72.
    const int room = kWidth - 12 - 12 - 36 - 12;
    name->setText(QFontMetrics(name->font()).elidedText(QString::fromStdString(config.name), Qt::ElideRight, room));
    row->addWidget(name);
    row->addStretch(1);
    // Sizes the widget before pixmap() renders it, so the image has the final size.
    adjustSize();
}

QPixmap CardConfigRowPreview::pixmap()
{
    return widgetImage(*this);
}

CardConfigRow::CardConfigRow(const CardConfig &config, bool cloudControl, Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_config(config)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("cardConfigRow"));
    // Each row is also a drop target, and dropping a dragged row onto it goes to the drop action.
    setAcceptDrops(true);
    setAttribute(Qt::WA_Hover);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 10, 4, 10);
    row->setSpacing(12);

    const cardList::SourceTile tile = cardList::sourceTile(config);
    m_tile = new GradientIconTile(tile.symbol, tile.color, 36, 16, this);
    row->addWidget(m_tile);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(6);
    m_name = plainLabel(this, 13, QFont::Medium);
    titleLine->addWidget(m_name);
    m_sourceBadge = plainLabel(this, 9, QFont::DemiBold);
    m_sourceBadge->setObjectName(QStringLiteral("sourceBadge"));
    titleLine->addWidget(m_sourceBadge);
    titleLine->addStretch(1);
    texts->addLayout(titleLine);
    m_detail = plainLabel(this, 11, QFont::Normal);
    m_detail->setObjectName(QStringLiteral("detailText"));
    texts->addWidget(m_detail);
    row->addLayout(texts, 1);

    m_cloud = new PlainSymbolButton("cloud", 14, systemColor(SystemColor::secondary), this);
    m_cloud->setObjectName(QStringLiteral("cloudButton"));
    // Each action may be empty; a click on an empty one does nothing.
    connect(m_cloud, &QAbstractButton::clicked, this, [this] {
        if (m_actions.toggleCloudSync)
            m_actions.toggleCloudSync();
    });
    row->addWidget(m_cloud);

    m_kind = new QWidget(this);
    m_kind->setObjectName(QStringLiteral("kindBadge"));
    m_kind->setAttribute(Qt::WA_StyledBackground);
    auto *kind = new QHBoxLayout(m_kind);
    kind->setContentsMargins(8, 4, 8, 4);
    kind->setSpacing(4);
    // A placeholder symbol; setConfig replaces it with the card's own.
    m_kindSymbol = new SymbolView("arrow.up.circle", 10, systemColor(SystemColor::orange), m_kind);
    kind->addWidget(m_kindSymbol);
    m_kindText = plainLabel(m_kind, 10, QFont::Medium);
    kind->addWidget(m_kindText);
    row->addWidget(m_kind);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    m_edit = new ModernIconButton("pencil", systemColor(SystemColor::secondary), [this] {
        if (m_actions.edit)
            m_actions.edit();
    }, this);
    m_edit->setToolTip(QStringLiteral("Edit"));
    m_delete = new ModernIconButton("trash", systemColor(SystemColor::red), [this] {
        if (m_actions.remove)
            m_actions.remove();
    }, this);
    for (ModernIconButton *button : { m_edit, m_delete }) {
        // Hidden away from the pointer, but the row keeps their room.
        QSizePolicy policy = button->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        button->setSizePolicy(policy);
        button->hide();
        buttons->addWidget(button);
    }
    row->addLayout(buttons);
    // m_built is still false, so this first call does the full fill, even though m_config already
    // equals `config` from the initializer.
    setConfig(config, cloudControl);
}

void CardConfigRow::setConfig(const CardConfig &config, bool cloudControl)
{
    // The list passes every card on each change; only the changed one restyles.
    if (m_built && config == m_config && cloudControl == m_cloudShown)
        return;
    m_built = true;
    m_cloudShown = cloudControl;
    m_config = config;
    const cardList::SourceTile tile = cardList::sourceTile(config);
    m_tile->setSymbol(tile.symbol, tile.color);
    m_name->setText(QString::fromStdString(config.name));
    m_detail->setText(QString::fromStdString(cardList::detailText(config)));
    const cardList::KindBadge kind = cardList::kindBadge(config);
    m_kindText->setText(QString::fromStdString(kind.text));
    m_kindSymbol->setSymbol(kind.symbol);
    // Whether the cloud button shows comes from the caller; its symbol, colour and tooltip come
    // from the card.
    m_cloud->setVisible(cloudControl);
    const cardList::CloudControl cloud = cardList::cloudControl(config);
    m_cloud->setSymbol(cloud.symbol, systemColor(cloud.linked ? SystemColor::blue : SystemColor::secondary));
    // Half opacity marks an unlinked card, alongside the grey colour.
    m_cloud->setSymbolOpacity(cloud.linked ? 1.0 : 0.5);
    m_cloud->setToolTip(QString::fromStdString(cloud.toolTip));
    restyle();
}

// Colours are resolved against this widget's palette and baked into style sheets, so this reruns
// from setConfig and on every palette change.
void CardConfigRow::restyle()
{
    const cardList::Badge badge = cardList::sourceBadge(m_config);
    m_sourceBadge->setText(QString::fromStdString(badge.text));
    const QColor badgeColor = resolvedColor(systemColor(badge.color), *this);
    styleCapsule(*m_sourceBadge, badgeColor, withAlpha(badgeColor, 0.12), 5, 2);
    const cardList::KindBadge kind = cardList::kindBadge(m_config);
    const QColor kindColor = resolvedColor(systemColor(kind.push ? SystemColor::orange : SystemColor::secondary), *this);
    m_kindSymbol->setColor(systemColor(kind.push ? SystemColor::orange : SystemColor::secondary));
    m_kindText->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(rgba(kindColor)));
    // A push card's badge is its orange at 12 %; any other card's is the primary colour at 6 %.
    const QColor kindFill = kind.push ? withAlpha(kindColor, 0.12)
                                      : withAlpha(resolvedColor(systemColor(SystemColor::primary), *this), 0.06);
    m_kind->setStyleSheet(QStringLiteral("#kindBadge{background:%1;border-radius:%2px;}")
                              .arg(rgba(kindFill))
                              .arg(m_kind->sizeHint().height() / 2));
    m_detail->setStyleSheet(QStringLiteral("color:%1;")
                                .arg(rgba(resolvedColor(systemColor(SystemColor::secondary), *this))));
}

void CardConfigRow::setShowsDivider(bool shows)
{
    // Repaints only when the flag actually changes.
    if (shows == m_divider)
        return;
    m_divider = shows;
    update();
}

void CardConfigRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = resolvedColor(systemColor(SystemColor::primary), *this);
    if (m_hovering) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(primary, 0.03));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    if (m_divider) {
        // Inset so that it starts under the row's texts.
        painter.setPen(QPen(resolvedColor(systemColor(SystemColor::separator), *this), 1));
        // x = 52 is the 4-pixel margin plus the 36-pixel tile plus 12 of spacing, where the texts
        // begin. The y of height minus 0.5 centres the 1-pixel line on the bottom pixel row.
        painter.drawLine(QPointF(52, height() - 0.5), QPointF(width(), height() - 0.5));
    }
}

void CardConfigRow::enterEvent(QEnterEvent *event)
{
    setHovering(true);
    QWidget::enterEvent(event);
}

void CardConfigRow::leaveEvent(QEvent *event)
{
    setHovering(false);
    QWidget::leaveEvent(event);
}

void CardConfigRow::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    // Their room is kept while hidden, so showing them does not move the other widgets.
    m_edit->setVisible(hovering);
    m_delete->setVisible(hovering);
    update();
}

void CardConfigRow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void CardConfigRow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Global positions keep the distance right even if the row moves during the press.
        m_pressPos = event->globalPosition().toPoint();
        m_pressing = true;
    }
    QWidget::mousePressEvent(event);
}

void CardConfigRow::mouseMoveEvent(QMouseEvent *event)
{
    // Manhattan distance: with a drag distance of 10, moving 6 right and 4 down starts the drag.
    if (m_pressing && (event->buttons() & Qt::LeftButton) &&
        (event->globalPosition().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        // Cleared first, so one press starts at most one drag.
        m_pressing = false;
        startDrag();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void CardConfigRow::startDrag()
{
    auto *mime = new QMimeData;
    mime->setText(QString::fromStdString(m_config.id.toString()));
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    // The preview lives only in this method; its pixmap is taken before exec.
    CardConfigRowPreview preview(m_config);
    const QPixmap image = preview.pixmap();
    drag->setPixmap(image);
    // The pointer holds the image 20 pixels into the plate from its left edge, halfway down.
    drag->setHotSpot(QPoint(CardConfigRowPreview::kShadowMargin + 20, image.height() / 2));
    m_dragging = true;
    // exec blocks until the drop or cancel; m_dragging is true for that span.
    drag->exec(Qt::MoveAction);
    m_dragging = false;
    emit dragFinished();
}

void CardConfigRow::dragEnterEvent(QDragEnterEvent *event)
{
    // Any text drag is accepted here, wherever it comes from; the drop action decides whether it
    // counts.
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void CardConfigRow::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void CardConfigRow::dropEvent(QDropEvent *event)
{
    // A copy: the move the drop makes may reach this row before the call returns.
    const auto drop = m_actions.drop;
    if (drop && drop(event->mimeData()->text())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        // Ignoring tells the drag source that nothing moved.
        event->ignore();
    }
}

} // namespace quillpane
