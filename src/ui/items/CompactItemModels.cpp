/*
 * Works out the display models of the compact rows from one CardData. For the standard row it
 * picks the right side and its texts and colours, for the progress row the fill fraction and
 * percentage, and for the status row its symbol and text. Item colours are strings read by
 * colorFromString, and a system colour stands in whenever the string is absent or does not parse.
 */
#include "ui/items/CompactItemModels.h"

#include "model/Text.h"
#include "ui/items/CompactFormat.h"
#include "ui/style/StatusStyle.h"

namespace quillpane {

namespace {

AdaptiveColor colorOr(const std::optional<std::string> &text, SystemColor fallback)
{
    return colorFromString(text).value_or(systemColor(fallback));
}

std::optional<IconTileModel> iconTile(const CardData &card)
{
    const AdaptiveColor color = colorOr(card.iconColor, SystemColor::blue); // `color` is not consulted
    // A symbol wins over an emoji; with neither, the row has no tile at all.
    if (card.icon)
        return IconTileModel { *card.icon, {}, color };
    if (card.emoji)
        return IconTileModel { {}, *card.emoji, color };
    return std::nullopt;
}

// The name's colour, else the fallback name's, else the system colour.
AdaptiveColor diffColor(const std::optional<std::string> &text, const char *fallbackName, SystemColor system)
{
    // A text that is given but does not parse falls straight to the system colour; the fallback
    // name is tried only when no text is given.
    return colorFromString(text ? text : std::optional<std::string>(fallbackName))
        .value_or(systemColor(system));
}

// Built by appending: `"+" + text` trips a false overlap warning of GCC 12 at -O2.
std::string prefixed(char sign, const std::string &text)
{
    std::string result(1, sign);
    result.append(text);
    return result;
}

} // namespace

StructuredItemModel structuredItemModel(const CardData &card, const std::string &numberText)
{
    StructuredItemModel model;
    model.iconTile = iconTile(card);
    model.title = card.title;
    model.subtitle = card.subtitle;
    switch (card.value.type()) {
    case CardValueType::text:
        model.right = StructuredRightSide::textPill;
        model.pillText = *card.value.getIf<CardValueType::text>();
        // `color` is the value's colour whatever its kind: a rule that turns a value into red
        // text must show red text.
        model.pillColor = colorOr(card.color, SystemColor::primary);
        break;
    case CardValueType::number:
        model.right = StructuredRightSide::number;
        model.numberText = numberText;
        model.numberColor = colorOr(card.color, SystemColor::blue);
        // A single point draws no line, so fewer than two values leave the sparkline out. Its
        // colour is sparklineColor, else the value colour, else blue, and it is 60 wide and 24
        // high unless the card gives a height.
        if (card.sparkline && card.sparkline->size() >= 2) {
            const auto &source = card.sparklineColor ? card.sparklineColor : card.color;
            model.sparkline = SparklineModel { *card.sparkline, colorOr(source, SystemColor::blue), 60,
                                               card.sparklineHeight.value_or(24) };
        }
        if (card.diff) {
            model.diff = DiffRowModel {
                prefixed('+', formatCompactInt(card.diff->additions)),
                prefixed('-', formatCompactInt(card.diff->deletions)),
                diffColor(card.diff->additionColor, "green", SystemColor::green),
                diffColor(card.diff->deletionColor, "red", SystemColor::red),
            };
        }
        break;
    case CardValueType::array:
        model.right = StructuredRightSide::chart;
        model.chart = MiniChartModel {
            card.displayMode == std::optional<std::string>("line") ? MiniChartKind::line
                                                                   : MiniChartKind::bars,
            *card.value.getIf<CardValueType::array>(),
            colorOr(card.color, SystemColor::blue),
        };
        break;
    // Other value kinds leave the right side as none, with every right-side part empty.
    default:
        break;
    }
    return model;
}

StructuredItemModel structuredItemModel(const CardData &card)
{
    // Only a number value is formatted; for other kinds the string goes unused, since the model
    // reads it only in the number case.
    return structuredItemModel(card,
                               card.value.type() == CardValueType::number ? card.formattedValue() : std::string());
}

double progressFraction(double value)
{
    // Worked: 0.42 stays 0.42, 42 becomes 0.42, 150 becomes 1.5 and is capped at 1, and exactly 1
    // counts as a full fraction; negative values and NaN give 0.
    const double fraction = value > 1 ? value / 100 : value;
    if (!(fraction > 0)) // also NaN
        return 0;
    return fraction < 1 ? fraction : 1;
}

std::string progressPercentText(double value)
{
    // The same split as progressFraction but without the cap: 0.42 and 42 both print "42%", while
    // 150 prints "150%".
    return text::fixedDouble(value > 1 ? value : value * 100, 0) + "%";
}

ProgressItemModel progressItemModel(const CardData &card)
{
    ProgressItemModel model;
    model.title = card.title;
    model.subtitle = card.subtitle;
    model.barColor = colorOr(card.color, SystemColor::blue);
    // Without a progress value the bar has no fill and the percentage text stays empty, but the
    // bar still gets its colour.
    if (const double *progress = card.value.getIf<CardValueType::progress>()) {
        model.hasProgress = true;
        model.fraction = progressFraction(*progress);
        model.percentText = progressPercentText(*progress);
    }
    return model;
}

StatusItemModel statusItemModel(const CardData &card)
{
    StatusItemModel model;
    model.color = statusColor(card.value);
    // The item's own icon replaces the symbol its status would pick.
    model.symbol = card.icon ? *card.icon : std::string(statusSymbolName(card.value));
    model.statusText = statusText(card.value);
    model.title = card.title;
    model.statusPixels = card.title.empty() ? 19 : 17;
    model.rightLabel = card.rightLabel;
    return model;
}

} // namespace quillpane
