/*
 * Lays out an item's header as one row. itemLead picks what leads the title, planHeaderRow decides
 * how the width after the lead is split between title and trailing widgets, and a private QLayout
 * applies that plan on each geometry change. The constructor adds symbol, emoji and title first
 * because the layout finds the title by index. Trailing widgets that do not fit are parked outside
 * the row rather than hidden, and showsTrailing detects that by geometry.
 */
#include "ui/items/ItemHeaderRow.h"

#include "ui/style/TextStyle.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/LabelTone.h"
#include "ui/widgets/SymbolView.h"

#include <QLabel>
#include <QLayout>

#include <algorithm>

namespace quillpane {

ItemLead itemLead(const CardData &card, const AdaptiveColor &tint, const std::string &fallbackSymbol)
{
    // An icon wins over an emoji, and an emoji over the fallback; the tint is carried even when
    // nothing leads.
    if (card.icon)
        return { ItemLead::Kind::symbol, *card.icon, tint };
    if (card.emoji)
        return { ItemLead::Kind::emoji, *card.emoji, tint };
    if (!fallbackSymbol.empty())
        return { ItemLead::Kind::symbol, fallbackSymbol, tint };
    return { ItemLead::Kind::none, {}, tint };
}

HeaderRowPlan planHeaderRow(int width, int titleWidth, const std::vector<int> &trailingWidths, int spacing,
                            int keptTitleWidth)
{
    const int room = std::max(0, width);
    // Worked: width 200, a title 150 wide, trailing [30, 40], spacing 8 and keptTitleWidth 96 give
    // kept 96. Then 40 fits (96 + 8 + 40 = 144) and 30 fits (144 + 8 + 30 = 182), so both show and
    // the title gets 200 − 86 = 114. At width 150 the 30 fails (182 > 150) and the title gets 102.
    const int kept = std::clamp(std::min(titleWidth, keptTitleWidth), 0, room);
    HeaderRowPlan plan;
    int trailing = 0;
    for (auto it = trailingWidths.rbegin(); it != trailingWidths.rend(); ++it) {
        // The first widget that does not fit ends the loop, so an earlier, narrower one is not
        // tried after it; the shown ones are always a run at the end.
        if (kept + trailing + spacing + *it > room)
            break;
        trailing += spacing + *it;
        ++plan.trailingShown;
    }
    // The title gets all the room the shown trailing widgets leave, which can be more than its own
    // width.
    plan.titleWidth = room - trailing;
    return plan;
}

namespace {

// The lead (symbol, emoji) at its own width, then the title and the trailing widgets as
// planHeaderRow shares the rest; each vertically centred. Only the lead counts towards the
// row's minimum width: the title is cut and the trailing widgets give way first.
class HeaderRowLayout : public QLayout
{
public:
    // The items, in order: the symbol, the emoji, the title, then the trailing widgets.
    static constexpr int kTitle = 2;

    explicit HeaderRowLayout(QWidget *parent)
        : QLayout(parent)
    {
        setContentsMargins(0, 0, 0, 0);
        setSpacing(ItemHeaderRow::kSpacing);
    }
    ~HeaderRowLayout() override { qDeleteAll(m_items); }

    void addItem(QLayoutItem *item) override { m_items.push_back(item); }
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override
    {
        return index >= 0 && index < count() ? m_items[index] : nullptr;
    }
    QLayoutItem *takeAt(int index) override
    {
        if (index < 0 || index >= count())
            return nullptr;
        QLayoutItem *item = m_items[index];
        m_items.erase(m_items.begin() + index);
        return item;
    }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

    QSize sizeHint() const override
    {
        int width = 0;
        int height = 0;
        forShown(0, count(), [&](QLayoutItem *item) {
            width += (width > 0 ? spacing() : 0) + item->sizeHint().width();
            height = std::max(height, item->sizeHint().height());
        });
        return { width, height };
    }
    QSize minimumSize() const override
    {
        int width = 0;
        int height = 0;
        forShown(0, kTitle, [&](QLayoutItem *item) { width += item->sizeHint().width() + spacing(); });
        forShown(0, count(),
                 [&](QLayoutItem *item) { height = std::max(height, item->minimumSize().height()); });
        return { width, height };
    }

    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        int x = rect.left();
        const auto place = [&](QLayoutItem *item, int left, int width) {
            // An item is never taller than the row or than its hint, and sits centred in the
            // leftover height.
            const int height = std::min(rect.height(), item->sizeHint().height());
            item->setGeometry(QRect(left, rect.top() + (rect.height() - height) / 2, width, height));
        };
        forShown(0, kTitle, [&](QLayoutItem *item) {
            place(item, x, item->sizeHint().width());
            x += item->sizeHint().width() + spacing();
        });
        QLayoutItem *title = count() > kTitle && !m_items[kTitle]->isEmpty() ? m_items[kTitle] : nullptr;
        std::vector<QLayoutItem *> trailing;
        std::vector<int> widths;
        forShown(kTitle + 1, count(), [&](QLayoutItem *item) {
            trailing.push_back(item);
            widths.push_back(item->sizeHint().width());
        });
        // The room is what the row has left after the lead and its spacing; with no shown title
        // the plan is asked for title width 0.
        const HeaderRowPlan plan = planHeaderRow(rect.right() + 1 - x, title ? title->sizeHint().width() : 0,
                                                 widths, spacing(), ItemHeaderRow::kKeptTitleWidth);
        if (title)
            place(title, x, plan.titleWidth);
        // x advances by the title's share even with no title, so the trailing widgets still end at
        // the row's right edge.
        x += plan.titleWidth;
        const std::size_t hidden = trailing.size() - plan.trailingShown;
        for (std::size_t i = 0; i < trailing.size(); ++i) {
            // Out of the row's bounds, so out of sight, without touching the caller's showing.
            if (i < hidden) {
                // Starting one row width past the right edge keeps the widget wholly outside rect,
                // which is what showsTrailing tests.
                place(trailing[i], rect.right() + 1 + rect.width(), widths[i]);
                continue;
            }
            x += spacing();
            place(trailing[i], x, widths[i]);
            x += widths[i];
        }
    }

private:
    template<typename F> void forShown(int from, int to, F &&f) const
    {
        for (int i = from; i < std::min(to, count()); ++i)
            if (!m_items[i]->isEmpty())
                f(m_items[i]);
    }

    std::vector<QLayoutItem *> m_items;
};

} // namespace

ItemHeaderRow::ItemHeaderRow(QWidget *parent, int symbolPixels, int emojiPixels)
    : QWidget(parent)
    , m_symbol(new SymbolView({}, symbolPixels, systemColor(SystemColor::primary), this))
    , m_emoji(new QLabel(this))
    , m_title(new ElidedLabel(this))
{
    auto *row = new HeaderRowLayout(this);
    m_emoji->setTextFormat(Qt::PlainText);
    m_emoji->setFont(pixelFont(emojiPixels, QFont::Normal));
    m_title->setFont(pixelFont(13, QFont::DemiBold));
    setLabelTone(m_title, systemColor(SystemColor::primary));
    row->addWidget(m_symbol);
    row->addWidget(m_emoji);
    row->addWidget(m_title);
    setLead({});
    setTitle({});
}

void ItemHeaderRow::setLead(const ItemLead &lead)
{
    m_lead = lead;
    // Only a symbol lead updates the symbol view; the emoji text is cleared for every other kind.
    m_symbol->setVisible(lead.kind == ItemLead::Kind::symbol);
    m_emoji->setVisible(lead.kind == ItemLead::Kind::emoji);
    if (lead.kind == ItemLead::Kind::symbol) {
        m_symbol->setSymbol(lead.text);
        m_symbol->setColor(lead.tint);
    }
    m_emoji->setText(lead.kind == ItemLead::Kind::emoji ? QString::fromStdString(lead.text) : QString());
}

void ItemHeaderRow::setTitle(const std::string &title)
{
    m_title->setText(QString::fromStdString(title));
    m_title->setVisible(!title.empty());
}

void ItemHeaderRow::addTrailing(QWidget *widget)
{
    widget->setParent(this);
    // The layout appends it after the title and after earlier trailing widgets. planHeaderRow
    // gives way from the front of that list, so the earliest added is dropped first.
    layout()->addWidget(widget);
}

bool ItemHeaderRow::showsTrailing(const QWidget *widget) const
{
    // A widget parked out of sight by the layout fails the containment test even while it is
    // visible.
    return widget->parentWidget() == this && widget->isVisible() && rect().contains(widget->geometry());
}

} // namespace quillpane
