/*
 * Shows a link item as one horizontal row whose whole area opens the address. linkModel turns the
 * card data into what is shown, and setCard pushes that model into the labels. fitLabel runs after
 * each card and each resize, dropping the arrow and then the lead when the link label would not
 * fit. Hover underlines the label, turns the arrow blue and paints a faint blue rounded fill. A
 * left press and release inside the row calls open, which does nothing without an opener or a
 * parseable address.
 */
#include "ui/items/LinkCardItemView.h"

#include "model/LinkData.h"
#include "platform/UrlOpener.h"
#include "ui/items/ParsedURL.h"
#include "ui/style/TextStyle.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/LabelTone.h"
#include "ui/widgets/SymbolView.h"
#include "ui/widgets/WrappingLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace quillpane {

namespace {

AdaptiveColor restingArrow()
{
    // Gray at half alpha, for both the light and the dark appearance.
    const AdaptiveColor gray = systemColor(SystemColor::gray);
    return { withAlpha(gray.light, 0.5), withAlpha(gray.dark, 0.5) };
}

} // namespace

LinkModel linkModel(const CardData &card)
{
    LinkModel model;
    // The tint is the icon colour, else the item colour, else system blue; an item with neither
    // icon nor emoji leads with the link symbol.
    const auto tint = colorFromString(card.iconColor)
                          .value_or(colorFromString(card.color).value_or(systemColor(SystemColor::blue)));
    model.lead = itemLead(card, tint, "link");
    model.title = card.title;
    model.subtitle = card.subtitle;
    if (const auto *link = card.value.getIf<CardValueType::link>()) {
        model.linkText = link->label.value_or(link->url);
        model.url = link->url;
    }
    return model;
}

LinkCardItemView::LinkCardItemView(ItemViewServices services, QWidget *parent)
    : CardItemView(parent)
    , m_services(services)
    , m_symbol(new SymbolView({}, 14, systemColor(SystemColor::blue), this))
    , m_emoji(new QLabel(this))
    , m_title(new WrappingLabel(13, QFont::DemiBold, this))
    , m_link(new ElidedLabel(this))
    , m_subtitle(new WrappingLabel(11, QFont::Medium, this))
    , m_arrow(new SymbolView("arrow.up.right.square", 12, restingArrow(), this))
{
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    m_emoji->setTextFormat(Qt::PlainText);
    m_emoji->setFont(pixelFont(16, QFont::Normal));
    row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    row->addWidget(m_emoji, 0, Qt::AlignVCenter);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    setLabelTone(m_title, systemColor(SystemColor::primary));
    m_link->setFont(pixelFont(12, QFont::Medium));
    m_link->setElideMode(Qt::ElideMiddle);
    setLabelTone(m_link, systemColor(SystemColor::blue));
    setLabelTone(m_subtitle, systemColor(SystemColor::secondary));
    column->addWidget(m_title);
    column->addWidget(m_link);
    column->addWidget(m_subtitle);
    // The texts take the row's free width; the arrow keeps the trailing edge.
    row->addLayout(column, 1);
    row->addWidget(m_arrow, 0, Qt::AlignVCenter);
    // An empty card puts every part in its empty state before the first real card arrives.
    setCard({});
}

void LinkCardItemView::setCard(const CardData &card)
{
    m_card = card;
    m_model = linkModel(card);
    m_symbol->setVisible(m_model.lead.kind == ItemLead::Kind::symbol);
    m_symbol->setSymbol(m_model.lead.text);
    m_symbol->setColor(m_model.lead.tint);
    m_emoji->setVisible(m_model.lead.kind == ItemLead::Kind::emoji);
    m_emoji->setText(m_model.lead.kind == ItemLead::Kind::emoji ? QString::fromStdString(m_model.lead.text)
                                                                : QString());
    m_title->setVisible(!m_model.title.empty());
    m_title->setText(QString::fromStdString(m_model.title));
    m_link->setText(QString::fromStdString(m_model.linkText));
    m_subtitle->setVisible(m_model.subtitle.has_value());
    m_subtitle->setText(QString::fromStdString(m_model.subtitle.value_or(std::string())));
    // The lead visibility set above may be undone here when the tile is too narrow for the label.
    fitLabel();
}

void LinkCardItemView::fitLabel()
{
    constexpr int kMargins = 12 + 12;
    constexpr int kSpacing = 10;
    const bool symbolLead = m_model.lead.kind == ItemLead::Kind::symbol;
    const bool emojiLead = m_model.lead.kind == ItemLead::Kind::emoji;
    // What the layout gives a part: its hint, or its fixed size (a symbol has no hint).
    const auto room = [](const QWidget *part) {
        return std::max(part->sizeHint().width(), part->minimumWidth()) + kSpacing;
    };
    const int leadWidth = symbolLead ? room(m_symbol) : emojiLead ? room(m_emoji) : 0;
    const int arrowWidth = room(m_arrow);
    const int needed = m_link->sizeHint().width();
    // Worked: width 300 leaves 276; take a lead of 24 and an arrow of 22. A label needing 240
    // misses 230, so the arrow is hidden, but fits 252, so the lead is kept. At 260 both go; at
    // 220 both stay.
    const int free = width() - kMargins;
    const bool withArrow = needed <= free - leadWidth - arrowWidth;
    // The lead is dropped only once the arrow is already gone.
    const bool withLead = withArrow || needed <= free - leadWidth;
    // isVisibleTo reads this view's own choice rather than whether an ancestor is shown, so the
    // comparison also holds before the tile is on screen.
    const bool changed = m_arrow->isVisibleTo(this) != withArrow || m_symbol->isVisibleTo(this) != (symbolLead && withLead)
        || m_emoji->isVisibleTo(this) != (emojiLead && withLead);
    m_arrow->setVisible(withArrow);
    m_symbol->setVisible(symbolLead && withLead);
    m_emoji->setVisible(emojiLead && withLead);
    // Called once the layout has placed the row for this width: placed again at once, so the
    // label takes the room given up now rather than on a later pass.
    if (changed && layout()) {
        layout()->invalidate();
        layout()->activate();
    }
}

void LinkCardItemView::resizeEvent(QResizeEvent *event)
{
    CardItemView::resizeEvent(event);
    fitLabel();
}

void LinkCardItemView::open()
{
    if (!m_services.opener)
        return;
    if (const auto url = parsedURL(m_model.url))
        m_services.opener->open(*url);
}

void LinkCardItemView::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    QFont font = m_link->font();
    font.setUnderline(hovering);
    m_link->setFont(font);
    m_arrow->setColor(hovering ? systemColor(SystemColor::blue) : restingArrow());
    update();
}

void LinkCardItemView::paintEvent(QPaintEvent *)
{
    // Away from hover nothing is painted here, so the blue rounded tint appears only under the
    // pointer.
    if (!m_hovering)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(resolvedColor(systemColor(SystemColor::blue), *this), 0.05));
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}

void LinkCardItemView::enterEvent(QEnterEvent *event)
{
    setHovering(true);
    CardItemView::enterEvent(event);
}

void LinkCardItemView::leaveEvent(QEvent *event)
{
    setHovering(false);
    CardItemView::leaveEvent(event);
}

void LinkCardItemView::mousePressEvent(QMouseEvent *event)
{
    // Only a left press arms the click; the event is accepted so it does not pass on to the
    // parent.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void LinkCardItemView::mouseReleaseEvent(QMouseEvent *event)
{
    // A click needs both press and release with the left button and the release still inside the
    // row; dragging out and back in still counts.
    const bool click =
        m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // The flag is reset on every release, so a later release without a fresh press never opens.
    m_pressed = false;
    if (click)
        open();
    event->accept();
}

} // namespace quillpane
