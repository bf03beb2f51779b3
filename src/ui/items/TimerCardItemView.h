#pragma once

// A timer item: a large clock that counts down to a target, counts up from its start or shows
// a fixed duration, redrawn on the shared second tick, with a "Complete" line when a countdown
// has run out. A relative clock starts at the view's first show and keeps that start while
// the card's content keeps the view; a view placed anew starts again from the full target.
// What it shows is worked out by timerItemModel; the widget only paints it.

#include "ui/items/FigureItemModels.h"
#include "ui/items/ItemColumnView.h"
#include "ui/items/ItemViewServices.h"

#include <optional>

class QLabel;

namespace quillpane {

class CapsuleBadge;
class RollingTextLabel;

class TimerCardItemView : public ItemColumnView
{
    Q_OBJECT
public:
    // Narrower than the clock, as in a grid cell, the clock draws smaller to stay whole, down
    // to a quarter of its size (9 pixels, the smallest text the cards use).
    static constexpr double kClockMinimumScale = 0.25;

    explicit TimerCardItemView(const ItemViewServices &services, QWidget *parent = nullptr);
    ~TimerCardItemView() override;

    void setCard(const CardData &card) override;
    const TimerItemModel &model() const { return m_model; }
    // Seconds since 1970 of the first show, for a clock that runs from it.
    std::optional<double> startTime() const { return m_start; }

    RollingTextLabel *clockLabel() const { return m_clock; }
    QWidget *completeRow() const { return m_complete; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    double now() const;
    void refresh();

    const Clock *m_clockSource;
    SecondTicker *m_ticker;
    std::optional<double> m_start;
    TimerItemModel m_model;
    CapsuleBadge *m_badge;
    RollingTextLabel *m_clock;
    QWidget *m_complete;
};

} // namespace quillpane
