#pragma once

// What the list-like item views show of their item: table, stages, pipeline, status group,
// log and menu. Pure functions of the item; the widgets only paint them.

#include "ui/items/FigureItemModels.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillpane {

// --- Table

enum class CellAlignment { leading, center, trailing };

// "center" and "right" exactly; anything else, "Right" included, is leading.
CellAlignment columnAlignment(const std::optional<std::string> &align);

struct TableCellModel
{
    enum class Kind { dash, text, badge };

    Kind kind = Kind::dash;
    std::string text; // "-" for a missing cell
    std::optional<std::string> symbol;
    AdaptiveColor symbolColor;
    AdaptiveColor textColor;
    AdaptiveColor badgeFill; // at full opacity; drawn at 15 %

    bool operator==(const TableCellModel &) const = default;
};

struct TableItemModel
{
    struct Column
    {
        std::string label;
        CellAlignment alignment = CellAlignment::leading;
        bool operator==(const Column &) const = default;
    };

    std::optional<ItemHeader> header; // only with a title
    std::optional<std::string> rowCount; // "12 rows", with rows
    bool empty = true; // "No data"
    bool showHeader = true;
    bool striped = false;
    bool compact = false;
    std::vector<Column> columns;
    std::vector<std::vector<TableCellModel>> rows; // the displayed rows, a cell per column
    std::optional<std::string> overflow; // "+7 more"
    std::optional<std::string> subtitle;

    bool operator==(const TableItemModel &) const = default;
};

// A negative `maxRows` acts as 0: no row, and the overflow line counts them all.
TableItemModel tableItemModel(const CardData &card);

// --- Stages

struct StagesItemModel
{
    struct Stage
    {
        std::string name;
        std::optional<std::string> label;
        std::string symbol;
        AdaptiveColor color;
        bool underWay = false; // carries the pulsing ring
        bool operator==(const Stage &) const = default;
    };
    struct Connector
    {
        AdaptiveColor from; // already at its opacity
        AdaptiveColor to;
        bool operator==(const Connector &) const = default;
    };

    ItemHeader header; // always drawn
    std::string endText; // summary or "2/5"; empty shows nothing
    bool vertical = false;
    bool showLabels = true; // names under the circles of the horizontal chain
    bool connectors = true;
    std::vector<Stage> stages;
    std::vector<Connector> links; // between neighbours, when connectors
    std::optional<std::string> subtitle;

    bool operator==(const StagesItemModel &) const = default;
};

StagesItemModel stagesItemModel(const CardData &card);

// --- Pipeline

// A person's round badge: the first two characters of the identifier, upper-cased.
struct AvatarBadge
{
    std::string initials;
    AdaptiveColor color;
    bool operator==(const AvatarBadge &) const = default;
};

AvatarBadge avatarBadge(const LogAvatar &avatar);

struct PipelineItemModel
{
    struct Row
    {
        std::vector<AvatarBadge> assignees; // at most three
        std::string title;
        std::string statusLabel; // "Running"
        std::string statusSymbol; // empty for running: a dot with a ring
        AdaptiveColor statusColor;
        std::optional<double> progress; // the bar's fill, clamped to 0...1
        std::optional<std::string> meta;
        std::optional<std::string> eta; // "ETA 3m"
        bool operator==(const Row &) const = default;
    };

    ItemHeader header; // always drawn
    std::string summary; // shown when not empty
    std::vector<Row> rows;
    std::optional<std::string> overflow;
    std::optional<std::string> subtitle;

    bool operator==(const PipelineItemModel &) const = default;
};

// A negative `maxDisplay` acts as 0.
PipelineItemModel pipelineItemModel(const CardData &card);

// --- Status group

struct StatusGroupItemModel
{
    struct Service
    {
        std::string label;
        std::string symbol;
        AdaptiveColor color;
        std::optional<std::string> message;
        std::optional<std::string> badge; // "Down", when the list shows labels
        std::optional<std::string> url;
        std::string tooltip; // "API: down", for the compact dots
        bool operator==(const Service &) const = default;
    };

    std::optional<std::string> title;
    std::string summaryText; // "All operational", "3/5 up"
    AdaptiveColor summaryColor;
    bool compact = false;
    std::vector<Service> services;

    bool operator==(const StatusGroupItemModel &) const = default;
};

StatusGroupItemModel statusGroupItemModel(const CardData &card);

// --- Log

AdaptiveColor logLevelColor(const std::optional<std::string> &level);
std::string logLevelIcon(const std::optional<std::string> &level);

struct LogLineModel
{
    std::optional<std::string> timestamp;
    std::string levelSymbol;
    AdaptiveColor levelColor;
    std::string message;
    AdaptiveColor messageColor;
    std::optional<AvatarBadge> from;
    std::optional<AvatarBadge> to;
    std::optional<std::string> tag; // "[HANDOFF]"
    AdaptiveColor tagColor;

    bool operator==(const LogLineModel &) const = default;
};

struct LogItemModel
{
    std::optional<ItemHeader> header; // only with a title
    std::optional<std::string> count; // with entries
    bool conversation = false; // every line a conversation row
    std::vector<LogLineModel> lines;
    std::optional<std::string> subtitle;

    bool operator==(const LogItemModel &) const = default;
};

LogItemModel logItemModel(const CardData &card);

// --- Menu

struct MenuRowModel
{
    enum class Lead { none, symbol, chevron };

    bool separator = false;
    double indent = 0; // submenu level x 16; a negative level is 0
    Lead lead = Lead::none;
    std::string symbol;
    AdaptiveColor symbolColor;
    std::string title; // cut to `length` characters and "..."
    double titleSize = 12; // within 1...200
    AdaptiveColor titleColor;
    std::optional<std::string> value;
    AdaptiveColor valueColor;
    bool hasLink = false;
    std::string href;

    bool operator==(const MenuRowModel &) const = default;
};

struct MenuItemModel
{
    std::vector<MenuRowModel> entries; // the first fifteen
    std::optional<std::string> overflow;
    bool fullWidth = false; // a separator or a value spans the view
    std::optional<std::string> subtitle;

    static constexpr std::size_t kShownEntries = 15;
    bool operator==(const MenuItemModel &) const = default;
};

MenuItemModel menuItemModel(const CardData &card);

} // namespace quillpane
