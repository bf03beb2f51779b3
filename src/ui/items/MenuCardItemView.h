#pragma once

// A menu item: up to fifteen entries (separators, indented submenu entries, entries with a
// symbol, a title and a value at the trailing edge, disabled entries, entries with a link that
// a click opens through the URL opener) and an overflow line. The entries are one painted
// widget. What it shows is worked out by menuItemModel; the widgets only paint it.

#include "ui/items/ItemColumnView.h"
#include "ui/items/ItemViewServices.h"
#include "ui/items/ListItemModels.h"
#include "ui/items/PaintedBody.h"

#include <functional>

namespace quillpane {

class ItemEmptyState;

class MenuList : public PaintedBody
{
    Q_OBJECT
public:
    using PaintedBody::PaintedBody;
    void setModel(const MenuItemModel *model);
    void setOnOpen(std::function<void(const std::string &)> onOpen) { m_onOpen = std::move(onOpen); }
    // The clickable rectangle of the entry at `index` (a row with a link), or an empty one.
    QRect entryRect(int index) const { return hitRect(index); }
    // The whole padded rectangle of each entry, links or not.
    QRect rowRect(int index) const;

protected:
    int lay(ItemCanvas &canvas) const override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int naturalWidth(const MenuRowModel &entry) const;
    int layEntries(ItemCanvas &canvas, std::vector<QRect> *rows) const;

    const MenuItemModel *m_model = nullptr;
    std::function<void(const std::string &)> m_onOpen;
};

class MenuCardItemView : public ItemColumnView
{
    Q_OBJECT
public:
    explicit MenuCardItemView(const ItemViewServices &services, QWidget *parent = nullptr);
    void setCard(const CardData &card) override;
    const MenuItemModel &model() const { return m_model; }
    MenuList *list() const { return m_list; }

private:
    UrlOpener *m_opener;
    MenuItemModel m_model;
    MenuList *m_list;
    ItemEmptyState *m_empty;
};

} // namespace quillpane
