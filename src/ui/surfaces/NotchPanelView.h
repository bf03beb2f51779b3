#pragma once

// The drop-down notch panel: a black sheet continuing the notch, a handle, and the cards pinned
// to the notch (agent metrics, or a header and the card's result), at most 350 pt of them before
// the list scrolls. Each card's item views are kept by item and place and fed in place.

// moc cannot parse the C++20 library headers these pull in; it needs none of them.
#ifndef Q_MOC_RUN
#include "agents/AgentMetrics.h"
#include "model/CardState.h"
#include "ui/items/ItemViewServices.h"
#include "ui/surfaces/NotchPanelModel.h"

#include <chrono>
#include <functional>
#include <map>
#endif

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace quillpane {

class AgentDateFormatter;
class ClearScrollArea;
class CardItemView;

class NotchCardDetailView : public QWidget
{
    Q_OBJECT
public:
    NotchCardDetailView(const AgentDateFormatter &dates, const ItemViewServices &items,
                        QWidget *parent = nullptr);

    void setCard(const CardState &state, const NotchCardModel &model, AgentTime now);
    const NotchCardModel &model() const { return m_model; }
    CardItemView *itemView(const ItemKey &key) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const AgentDateFormatter &m_dates;
    const ItemViewServices &m_itemServices;
    bool m_fed = false;
    CardState m_state;
    NotchCardModel m_model;
    QVBoxLayout *m_column;
    QWidget *m_header = nullptr;
    QWidget *m_body = nullptr;
    std::map<ItemKey, QWidget *> m_items;
};

class NotchPanelView : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kBottomRadius = 20;

    NotchPanelView(double panelWidth, ItemViewServices items = {}, QWidget *parent = nullptr);
    ~NotchPanelView() override;

    void setCards(const std::vector<CardState> &states, const std::map<std::string, AgentMetrics> &metrics,
                  AgentTime now);
    // The height the content asks for at the panel's width.
    int fittingHeight() const;

    NotchCardDetailView *detail(const Uuid &cardId) const;
    bool showsEmptyState() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::unique_ptr<AgentDateFormatter> m_dates;
    ItemViewServices m_items;
    ClearScrollArea *m_scroll;
    QWidget *m_list;
    QVBoxLayout *m_listColumn;
    QWidget *m_empty;
    std::vector<Uuid> m_order;
    std::map<Uuid, NotchCardDetailView *> m_details;
};

} // namespace quillpane
