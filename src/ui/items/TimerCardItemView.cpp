/*
 * Builds a column view with a mode badge in the header and a centred clock row: a large
 * fixed-pitch rolling clock above a green "Complete" line. It stays current by recomputing
 * timerItemModel from the card, the current time and the recorded start. showEvent records that
 * start once when the card needs one, subscribes to the shared ticker and refreshes. hideEvent and
 * the destructor unsubscribe, so ticks reach only a shown view. refresh leaves the widgets alone
 * when the model is unchanged and the clock already has text.
 */
#include "ui/items/TimerCardItemView.h"

#include "model/Clock.h"
#include "ui/items/CapsuleBadge.h"
#include "ui/items/CompactItemViews.h"
#include "ui/items/ItemHeaderRow.h"
#include "ui/items/SecondTicker.h"
#include "ui/style/FixedPitchFont.h"
#include "ui/style/TextStyle.h"
#include "ui/widgets/LabelTone.h"
#include "ui/widgets/SymbolView.h"

#include <QHBoxLayout>
#include <QLabel>

#include <chrono>

namespace quillpane {

TimerCardItemView::TimerCardItemView(const ItemViewServices &services, QWidget *parent)
    : ItemColumnView(parent)
    , m_clockSource(services.clock)
    , m_ticker(services.ticker)
    , m_badge(new CapsuleBadge(CapsuleLook {}, this))
    , m_clock(new RollingTextLabel(this))
    , m_complete(new QWidget(this))
{
    // The badge sits at the trailing end of the header row.
    headerRow()->addTrailing(m_badge);

    // The clock row: 8 above and below, the clock and its "Complete" line centred.
    auto *clockRow = new QWidget(this);
    auto *clockColumn = new QVBoxLayout(clockRow);
    clockColumn->setContentsMargins(0, 8, 0, 8);
    clockColumn->setSpacing(4);
    m_clock->setFont(fixedPitchFont(36, QFont::Bold));
    m_clock->setAlignment(Qt::AlignCenter);
    m_clock->setShrinksToFit(kClockMinimumScale);
    clockColumn->addWidget(m_clock, 0, Qt::AlignHCenter);
    auto *complete = new QHBoxLayout(m_complete);
    complete->setContentsMargins(0, 0, 0, 0);
    complete->setSpacing(4);
    // The check symbol and the label share this one adaptive green.
    const AdaptiveColor green = systemColor(SystemColor::green);
    complete->addWidget(new SymbolView("checkmark.circle.fill", 10, green, m_complete), 0, Qt::AlignVCenter);
    auto *label = new QLabel(QStringLiteral("Complete"), m_complete);
    label->setFont(pixelFont(11, QFont::DemiBold));
    setLabelTone(label, green);
    complete->addWidget(label, 0, Qt::AlignVCenter);
    clockColumn->addWidget(m_complete, 0, Qt::AlignHCenter);
    addPart(clockRow);
    setCaptionCentred(true);
}

TimerCardItemView::~TimerCardItemView()
{
    // Unsubscribing here stops the ticker from calling refresh on a destroyed view; the check
    // covers services that have no ticker.
    if (m_ticker)
        m_ticker->unsubscribe(this);
}

double TimerCardItemView::now() const
{
    // With no clock source the system clock is used. The result is fractional seconds since the
    // epoch.
    const auto time = m_clockSource ? m_clockSource->now() : std::chrono::system_clock::now();
    return std::chrono::duration<double>(time.time_since_epoch()).count();
}

void TimerCardItemView::setCard(const CardData &card)
{
    m_card = card;
    refresh();
}

void TimerCardItemView::showEvent(QShowEvent *event)
{
    ItemColumnView::showEvent(event);
    // The start is set only once, so a view that is hidden and shown again keeps counting from its
    // first show.
    if (!m_start && timerNeedsStart(m_card))
        m_start = now();
    if (m_ticker)
        m_ticker->subscribe(this, [this] { refresh(); });
    // Refreshing now shows the current value at once instead of waiting for the next tick.
    refresh();
}

void TimerCardItemView::hideEvent(QHideEvent *event)
{
    ItemColumnView::hideEvent(event);
    if (m_ticker)
        m_ticker->unsubscribe(this);
}

void TimerCardItemView::refresh()
{
    const TimerItemModel model = timerItemModel(m_card, now(), m_start);
    // The empty-text check makes the first refresh fill the widgets even when the new model equals
    // the default one.
    if (model == m_model && !m_clock->text().isEmpty())
        return;
    m_model = model;
    showHeader(m_model.header);
    showCaption(m_model.subtitle);
    m_badge->setVisible(m_model.modeBadge.has_value());
    // With no mode badge the badge is hidden and its text emptied.
    m_badge->setText(m_model.modeBadge.value_or(std::string()));
    // The digits roll the way a counter counting up turns, whichever way the clock runs.
    m_clock->setRollingText(QString::fromStdString(m_model.clockText), true);
    setLabelTone(m_clock, m_model.clockColor);
    m_complete->setVisible(m_model.complete);
}

} // namespace quillpane
