#pragma once

// What the compact item rows show, worked out from one item alone: texts, colours, symbols
// and which parts exist. The widgets in CompactItemViews.h only paint these, so every rule
// here is testable without a window.

#include "model/CardData.h"
#include "ui/style/CardColors.h"

#include <optional>
#include <string>
#include <vector>

namespace quillpane {

// The rounded square at the start of a row: a symbol, else an emoji, on the tile colour.
struct IconTileModel
{
    std::string symbol; // empty when the tile shows the emoji
    std::string emoji;
    AdaptiveColor color;

    bool operator==(const IconTileModel &) const = default;
};

struct SparklineModel
{
    std::vector<double> values;
    AdaptiveColor color;
    double width = 60;
    double height = 24;

    bool operator==(const SparklineModel &) const = default;
};

struct DiffRowModel
{
    std::string additionsText; // "+1.2K"
    std::string deletionsText; // "-0"
    AdaptiveColor additionsColor;
    AdaptiveColor deletionsColor;

    bool operator==(const DiffRowModel &) const = default;
};

enum class MiniChartKind { bars, line };

struct MiniChartModel
{
    MiniChartKind kind = MiniChartKind::bars;
    std::vector<double> values;
    AdaptiveColor color;

    bool operator==(const MiniChartModel &) const = default;
};

// The right side of the standard row, by the kind of the item's value.
enum class StructuredRightSide { none, textPill, number, chart };

struct StructuredItemModel
{
    std::optional<IconTileModel> iconTile;
    std::string title;
    std::optional<std::string> subtitle;
    StructuredRightSide right = StructuredRightSide::none;
    std::string pillText; // textPill
    AdaptiveColor pillColor; // textPill: the item's value colour, else primary
    std::string numberText; // number
    AdaptiveColor numberColor; // number
    std::optional<SparklineModel> sparkline; // number, with at least two values
    std::optional<DiffRowModel> diff; // number
    std::optional<MiniChartModel> chart; // chart

    bool operator==(const StructuredItemModel &) const = default;
};

// `numberText` is the item's value text; the overload without it asks the item itself.
StructuredItemModel structuredItemModel(const CardData &card, const std::string &numberText);
StructuredItemModel structuredItemModel(const CardData &card);

struct ProgressItemModel
{
    std::string title;
    bool hasProgress = false; // the value is a progress: the bar has a fill and a percentage
    double fraction = 0; // of the bar's width, 0 to 1
    std::string percentText; // "42%"; empty without a progress
    std::optional<std::string> subtitle;
    AdaptiveColor barColor;

    bool operator==(const ProgressItemModel &) const = default;
};

// Above 1 a progress counts as a percentage, up to 1 as a fraction.
double progressFraction(double value);
std::string progressPercentText(double value);
ProgressItemModel progressItemModel(const CardData &card);

struct StatusItemModel
{
    std::string symbol;
    AdaptiveColor color;
    std::string statusText;
    std::string title; // empty: the status text stands alone, larger
    int statusPixels = 17;
    std::optional<std::string> rightLabel;

    bool operator==(const StatusItemModel &) const = default;
};

StatusItemModel statusItemModel(const CardData &card);

} // namespace quillpane
