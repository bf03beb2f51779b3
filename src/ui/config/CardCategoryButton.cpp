/*
 * Turns a card category into a stacked tile: pull gets the down-arrow symbol and the fetching
 * text, any other category the up-arrow symbol and the receiving text, and the title is the
 * category's raw value.
 */
#include "ui/config/CardCategoryButton.h"

namespace quillpane {

namespace {

const char *symbolOf(CardCategory category)
{
    return category == CardCategory::pull ? "arrow.down.circle" : "arrow.up.circle";
}

QString descriptionOf(CardCategory category)
{
    return category == CardCategory::pull ? CardCategoryButton::tr("Fetch data from APIs or files")
                                          : CardCategoryButton::tr("Receive data from apps or scripts");
}

} // namespace

CardCategoryButton::CardCategoryButton(CardCategory category, QWidget *parent)
    : CardTypeTile(Layout::stacked, symbolOf(category), QString::fromUtf8(rawValue(category).data(), qsizetype(rawValue(category).size())),
                   descriptionOf(category), parent)
    , m_category(category)
{
    // The object name is pullButton or pushButton, so each tile can be found by name.
    setObjectName(category == CardCategory::pull ? QStringLiteral("pullButton") : QStringLiteral("pushButton"));
}

} // namespace quillpane
