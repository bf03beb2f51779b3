#pragma once

// A list item: a header with the symbol, title and item count, up to ten rows with a symbol or
// a coloured dot, a text, an optional second line and a link arrow, a "+n more" line for the
// rest, and an optional footnote. A row with a link asks the link question before it opens
// the link ("Open Link" for a web address). What shows is worked out by listModel.

#include "ui/items/CardItemView.h"
#include "ui/items/ItemHeaderRow.h"
#include "ui/items/ItemViewServices.h"

#include <QUrl>

#include <optional>
#include <string>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace quillpane {

class CapsuleBadge;
class ItemEmptyState;
class MoreLine;
class RoundedBox;
struct ListItemData;

struct ListRowModel
{
    std::string text;
    std::optional<std::string> subtitle;
    std::optional<std::string> icon; // a symbol the catalogue draws, else a dot
    AdaptiveColor color;
    std::optional<QUrl> url;
    bool operator==(const ListRowModel &) const = default;
};

struct ListModel
{
    static constexpr std::size_t kShownRows = 10;

    ItemLead lead;
    std::string title;
    std::size_t count = 0;
    std::string countText; // the badge: "25"; "1000+" when the rows were cut to the bounds
    std::vector<ListRowModel> rows;
    long long hidden = 0; // the "+n more" line for 1 or more
    std::optional<std::string> subtitle;
    bool operator==(const ListModel &) const = default;
};

// The row's link: its `url` when that parses; else a `subtitle` with a "." and no space, with
// "https://" put in front unless it holds "://".
std::optional<QUrl> listItemURL(const ListItemData &row);
ListModel listModel(const CardData &card);

// One row; a click anywhere on it asks to open its link.
class ListRowView : public QWidget
{
    Q_OBJECT

public:
    explicit ListRowView(QWidget *parent = nullptr);
    void setRow(const ListRowModel &row);
    const ListRowModel &row() const { return m_row; }
    QLabel *textLabel() const { return m_text; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    QWidget *arrow() const { return m_arrow; }

signals:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    ListRowModel m_row;
    QWidget *m_lead;
    QLabel *m_text;
    QLabel *m_subtitle;
    QWidget *m_arrow;
};

class ListCardItemView : public CardItemView
{
    Q_OBJECT
public:
    explicit ListCardItemView(ItemViewServices services = {}, QWidget *parent = nullptr);

    void setCard(const CardData &card) override;
    const ListModel &model() const { return m_model; }

    // A tap on the row at `index`: asks to open its link, if it has one.
    void tap(std::size_t index);
    // The link waiting for the user's answer.
    const std::optional<QUrl> &urlToOpen() const { return m_urlToOpen; }

    ItemHeaderRow *header() const { return m_header; }
    CapsuleBadge *countBadge() const { return m_count; }
    RoundedBox *listBox() const { return m_box; }
    const std::vector<ListRowView *> &rowViews() const { return m_rows; }
    // The dividers after each row, shown or not.
    const std::vector<QWidget *> &dividers() const { return m_dividers; }
    MoreLine *moreLine() const { return m_more; }
    ItemEmptyState *emptyState() const { return m_empty; }
    QLabel *footnote() const { return m_footnote; }

private:
    void answered(bool accepted);

    ItemViewServices m_services;
    ListModel m_model;
    std::optional<QUrl> m_urlToOpen;
    ItemHeaderRow *m_header;
    CapsuleBadge *m_count;
    RoundedBox *m_box;
    QVBoxLayout *m_rowsLayout;
    std::vector<ListRowView *> m_rows;
    std::vector<QWidget *> m_dividers;
    MoreLine *m_more;
    ItemEmptyState *m_empty;
    QLabel *m_footnote;
};

} // namespace quillpane
