#pragma once

// A status group item: services with their status, as rows (symbol, name, message, status
// badge, link) or, compact, as coloured dots with names, under a header whose badge sums them
// up ("All operational", "3/5 up"). A row with a link opens it on a click, through the URL
// opener. What it shows is worked out by statusGroupItemModel; the widgets only paint it.

#include "ui/items/ItemColumnView.h"
#include "ui/items/ItemViewServices.h"
#include "ui/items/ListItemModels.h"

namespace quillpane {

class CapsuleBadge;
class StatusRows;

class StatusGroupCardItemView : public ItemColumnView
{
    Q_OBJECT
public:
    explicit StatusGroupCardItemView(const ItemViewServices &services, QWidget *parent = nullptr);
    void setCard(const CardData &card) override;
    const StatusGroupItemModel &model() const { return m_model; }
    StatusRows *rows() const { return m_rows; }
    CapsuleBadge *summaryBadge() const { return m_summary; }

private:
    UrlOpener *m_opener;
    StatusGroupItemModel m_model;
    CapsuleBadge *m_summary = nullptr;
    AdaptiveColor m_summaryColor;
    StatusRows *m_rows;
};

} // namespace quillpane
