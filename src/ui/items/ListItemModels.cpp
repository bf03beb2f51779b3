/*
 * Turns a card's value into plain value models for six list-like item views: table, stages,
 * pipeline, status group, log and menu. Each builder reads the value with getIf for its own kind.
 * A missing or empty value still yields a model, with defaults in place of rows. Long lists are
 * cut by a limit, and the rest is reported as an overflow line built by moreText. Colour names
 * from the card are parsed with colorFromString and fall back to a fixed system colour for each
 * role.
 */
#include "ui/items/ListItemModels.h"

#include "model/StageStatus.h"
#include "model/Text.h"
#include "ui/items/MoreLine.h"

#include <algorithm>

namespace quillpane {

namespace {

AdaptiveColor named(SystemColor color)
{
    return systemColor(color);
}

// Takes the colour parsed from `text`, or the named fallback wherever colorFromString gives
// nothing.
AdaptiveColor colorOr(const std::optional<std::string> &text, SystemColor fallback)
{
    return colorFromString(text).value_or(named(fallback));
}

// How many of `count` a limit shows; a negative limit shows none.
std::size_t limited(std::size_t count, std::int64_t limit)
{
    // A limit of 0 also shows none. The cast to size_t runs only for a positive limit, so it
    // cannot wrap. Example: 12 rows with limit 5 give 5; 3 rows with limit 10 give 3.
    return limit <= 0 ? 0 : std::min(count, std::size_t(limit));
}

} // namespace

// --- Table

CellAlignment columnAlignment(const std::optional<std::string> &align)
{
    // A missing alignment compares unequal to both strings, so it is leading.
    if (align == "center")
        return CellAlignment::center;
    if (align == "right")
        return CellAlignment::trailing;
    return CellAlignment::leading;
}

namespace {

TableCellModel tableCell(const TableCell *cell)
{
    TableCellModel model;
    // Only a missing cell keeps the default dash kind, drawn as a tertiary "-".
    if (!cell) {
        model.text = "-";
        model.textColor = named(SystemColor::tertiary);
        return model;
    }
    // One parsed colour serves three roles, each with its own fallback: secondary for the symbol,
    // primary for the text and blue for the badge fill.
    const auto color = colorFromString(cell->color);
    model.kind = cell->badge.value_or(false) ? TableCellModel::Kind::badge : TableCellModel::Kind::text;
    model.text = cell->value;
    model.symbol = cell->icon;
    model.symbolColor = color.value_or(named(SystemColor::secondary));
    model.textColor = color.value_or(named(SystemColor::primary));
    model.badgeFill = color.value_or(named(SystemColor::blue));
    return model;
}

} // namespace

TableItemModel tableItemModel(const CardData &card)
{
    TableItemModel model;
    const TableData *table = card.value.getIf<CardValueType::table>();
    // A value of another kind counts as zero rows.
    const std::size_t rowCount = table ? table->rows.size() : 0;
    if (!card.title.empty()) {
        model.header = itemHeader(card, named(SystemColor::secondary), false);
        // The row count goes with the header, so an untitled table shows neither. 1 gives "1 row"
        // and 12 give "12 rows".
        if (rowCount > 0)
            model.rowCount = integerText(std::int64_t(rowCount)) + (rowCount == 1 ? " row" : " rows");
    }
    model.subtitle = card.subtitle;
    // `empty` stays true unless there are both columns and rows. When it does, the flags below
    // keep their defaults.
    if (!table || table->columns.empty() || table->rows.empty())
        return model;
    model.empty = false;
    model.showHeader = table->showHeader.value_or(true);
    model.striped = table->striped.value_or(false);
    model.compact = table->compact.value_or(false);
    for (const TableColumn &column : table->columns)
        model.columns.push_back({ column.label.value_or(column.key), columnAlignment(column.align) });
    // Example: 12 rows with maxRows 5 show 5, and the overflow counts 7. With maxRows -1, none
    // show and the overflow counts all 12. Without maxRows, all 12 show and no overflow is set.
    const std::size_t shown = table->maxRows ? limited(rowCount, *table->maxRows) : rowCount;
    model.rows.reserve(shown);
    for (std::size_t r = 0; r < shown; ++r) {
        const auto &cells = table->rows[r].cells;
        std::vector<TableCellModel> row;
        row.reserve(table->columns.size());
        for (const TableColumn &column : table->columns) {
            // Cells are looked up by column key, so each row gets one cell per column, in column
            // order. A cell whose key has no column is never shown, and a column with no cell gets
            // the dash.
            const auto it = cells.find(column.key);
            row.push_back(tableCell(it == cells.end() ? nullptr : &it->second));
        }
        model.rows.push_back(std::move(row));
    }
    if (shown < rowCount)
        model.overflow = moreText(std::int64_t(rowCount - shown));
    return model;
}

// --- Stages

StagesItemModel stagesItemModel(const CardData &card)
{
    StagesItemModel model;
    model.header = itemHeader(card, named(SystemColor::blue), true, "arrow.right.circle");
    model.subtitle = card.subtitle;
    const StagesData *data = card.value.getIf<CardValueType::stages>();
    // An empty list takes the place of a missing stages value, so the end text then reads "0/0".
    const std::vector<StageItem> none;
    const std::vector<StageItem> &stages = data ? data->stages : none;

    // A stage counts as finished when its status maps to the colour name "green"; the stage's own
    // colour does not count. Example: 2 such stages of 5 give "2/5".
    const auto finished = std::count_if(stages.begin(), stages.end(), [](const StageItem &stage) {
        return stageStatusColorName(stage.status) == "green";
    });
    if (data && data->summary)
        model.endText = *data->summary;
    else
        model.endText = integerText(finished) + "/" + integerText(std::int64_t(stages.size()));
    // Without data the struct defaults hold: horizontal, with labels and connectors.
    if (data) {
        model.vertical = data->vertical.value_or(false);
        model.showLabels = data->showLabels.value_or(true);
        model.connectors = data->showConnectors.value_or(true);
    }

    std::vector<std::string> keys;
    for (const StageItem &stage : stages) {
        // An explicit colour wins over the status colour. The key is kept as written for the
        // connector test below, and a key colorFromString cannot use draws gray.
        const std::string key = stage.color ? *stage.color : stageStatusColorName(stage.status);
        keys.push_back(key);
        model.stages.push_back({ stage.name, stage.label,
                                 stage.icon ? *stage.icon : stageStatusSymbolName(stage.status),
                                 colorOr(key, SystemColor::gray), isActiveStatusKeyword(stage.status) });
    }
    // Connector i joins stage i to stage i+1, so n stages give n-1 links, and one stage or none
    // gives no links.
    if (model.connectors) {
        // The keys are compared as written: a green given another way still starts faint.
        for (std::size_t i = 0; i + 1 < stages.size(); ++i) {
            const AdaptiveColor &a = model.stages[i].color;
            const AdaptiveColor &b = model.stages[i + 1].color;
            // The start is at full colour only after a green stage, and the end is faded only
            // before a gray one. Example: green then gray gives full green to gray at 0.3; blue
            // then red gives blue at 0.3 to full red.
            model.links.push_back(
                { keys[i] == "green" ? a : faded(a, 0.3), keys[i + 1] == "gray" ? faded(b, 0.3) : b });
        }
    }
    return model;
}

// --- Pipeline

AvatarBadge avatarBadge(const LogAvatar &avatar)
{
    // Example: identifier "xy-7" gives "XY". Taking graphemes keeps a multi-byte first character
    // whole. The colour defaults to blue.
    return { text::toUpper(text::graphemePrefix(avatar.identifier, 2)),
             colorOr(avatar.color, SystemColor::blue) };
}

namespace {

struct TaskStyle
{
    SystemColor color;
    const char *symbol;
    const char *label;
};

TaskStyle taskStyle(PipelineTaskStatus status)
{
    switch (status) {
    case PipelineTaskStatus::running:
        // Running is the one status with an empty symbol.
        return { SystemColor::green, "", "Running" };
    case PipelineTaskStatus::queued:
        return { SystemColor::gray, "circle", "Queued" };
    case PipelineTaskStatus::done:
        return { SystemColor::blue, "checkmark.circle.fill", "Done" };
    case PipelineTaskStatus::failed:
        return { SystemColor::red, "xmark.circle.fill", "Failed" };
    case PipelineTaskStatus::blocked:
        return { SystemColor::orange, "exclamationmark.triangle.fill", "Blocked" };
    }
    // Reached only by a value outside the listed statuses, which then looks queued.
    return { SystemColor::gray, "circle", "Queued" };
}

} // namespace

PipelineItemModel pipelineItemModel(const CardData &card)
{
    PipelineItemModel model;
    model.header = itemHeader(card, named(SystemColor::blue), true, "list.bullet.rectangle");
    model.subtitle = card.subtitle;
    const PipelineData *data = card.value.getIf<CardValueType::pipeline>();
    if (!data)
        return model;
    // A given summary wins over the one computed from the tasks.
    model.summary = data->summary ? *data->summary : pipelineStatusSummary(data->tasks);
    // Without maxDisplay, 10 tasks show: 14 tasks give 10 rows and an overflow of 4.
    const std::size_t shown = limited(data->tasks.size(), data->maxDisplay.value_or(10));
    for (std::size_t i = 0; i < shown; ++i) {
        const PipelineTask &task = data->tasks[i];
        const TaskStyle style = taskStyle(task.status);
        PipelineItemModel::Row row;
        // Only the first three assignees get badges; the rest are dropped, with no count.
        if (task.assignees)
            for (std::size_t a = 0; a < std::min<std::size_t>(task.assignees->size(), 3); ++a)
                row.assignees.push_back(avatarBadge((*task.assignees)[a]));
        row.title = task.title;
        row.statusLabel = style.label;
        row.statusSymbol = style.symbol;
        row.statusColor = named(style.color);
        // A bar appears only for a running task that has a progress value, and only while
        // showProgress is not false. Example: 1.4 clamps to 1.0 and -0.2 to 0.
        if (data->showProgress.value_or(true) && task.status == PipelineTaskStatus::running &&
            task.progress) {
            const double p = *task.progress;
            row.progress = p > 0 ? std::min(p, 1.0) : 0.0; // NaN draws empty
        }
        row.meta = task.meta;
        // This needs both an eta and showEta not false; "3m" becomes "ETA 3m".
        if (task.eta && data->showEta.value_or(true))
            row.eta = "ETA " + *task.eta;
        model.rows.push_back(std::move(row));
    }
    if (shown < data->tasks.size())
        model.overflow = moreText(std::int64_t(data->tasks.size() - shown));
    return model;
}

// --- Status group

namespace {

// Reuses TaskStyle for colour, symbol and badge text. Unknown and any value outside the switch get
// the same gray question mark.
TaskStyle serviceStyle(ServiceStatus status)
{
    switch (status) {
    case ServiceStatus::up:
        return { SystemColor::green, "circle.fill", "Up" };
    case ServiceStatus::down:
        return { SystemColor::red, "xmark.circle.fill", "Down" };
    case ServiceStatus::degraded:
        return { SystemColor::orange, "exclamationmark.circle.fill", "Degraded" };
    case ServiceStatus::maintenance:
        return { SystemColor::blue, "wrench.and.screwdriver.fill", "Maintenance" };
    case ServiceStatus::unknown:
        break;
    }
    return { SystemColor::gray, "questionmark.circle.fill", "Unknown" };
}

} // namespace

StatusGroupItemModel statusGroupItemModel(const CardData &card)
{
    StatusGroupItemModel model;
    if (!card.title.empty())
        model.title = card.title;
    const StatusGroupData *data = card.value.getIf<CardValueType::statusGroup>();
    const std::vector<StatusGroupItem> none;
    const std::vector<StatusGroupItem> &services = data ? data->services : none;
    // Only up counts as up; degraded and maintenance both count against it.
    const auto up = std::count_if(services.begin(), services.end(),
                                  [](const StatusGroupItem &s) { return s.status == ServiceStatus::up; });
    const bool hasDown = std::any_of(services.begin(), services.end(), [](const StatusGroupItem &s) {
        return s.status == ServiceStatus::down;
    });
    // An empty list counts as all up, so it reads "All operational" in green. Otherwise any down
    // service turns the summary red, and anything else makes it orange. Example: 3 up, 1 degraded
    // and 1 maintenance give "3/5 up" in orange.
    const bool allUp = std::size_t(up) == services.size();
    model.summaryColor = named(hasDown ? SystemColor::red : allUp ? SystemColor::green : SystemColor::orange);
    model.summaryText = allUp ? "All operational"
                              : integerText(up) + "/" + integerText(std::int64_t(services.size())) + " up";
    model.compact = data && data->compact.value_or(false);
    // Labels show unless the data turns them off.
    const bool showLabels = !data || data->showLabels.value_or(true);
    for (const StatusGroupItem &service : services) {
        const TaskStyle style = serviceStyle(service.status);
        StatusGroupItemModel::Service row;
        row.label = service.label;
        row.symbol = style.symbol;
        row.color = named(style.color);
        row.message = service.message;
        if (showLabels)
            row.badge = style.label;
        row.url = service.url;
        // Joins the label to the raw status value with ": ".
        row.tooltip = service.label + ": " + std::string(rawValue(service.status));
        model.services.push_back(std::move(row));
    }
    return model;
}

// --- Log

AdaptiveColor logLevelColor(const std::optional<std::string> &level)
{
    // Matching ignores case and accepts a short and a long spelling for error, warning and debug.
    // An unknown level is secondary, like a missing one.
    if (!level)
        return named(SystemColor::secondary);
    const std::string l = text::toLower(*level);
    if (l == "error" || l == "err")
        return named(SystemColor::red);
    if (l == "warn" || l == "warning")
        return named(SystemColor::orange);
    if (l == "debug" || l == "dbg")
        return named(SystemColor::gray);
    if (l == "info")
        return named(SystemColor::blue);
    return named(SystemColor::secondary);
}

// Uses the same spellings as logLevelColor, so a level's symbol and colour agree.
std::string logLevelIcon(const std::optional<std::string> &level)
{
    if (!level)
        return "circle.fill";
    const std::string l = text::toLower(*level);
    if (l == "error" || l == "err")
        return "xmark.circle.fill";
    if (l == "warn" || l == "warning")
        return "exclamationmark.triangle.fill";
    if (l == "debug" || l == "dbg")
        return "ant.fill";
    if (l == "info")
        return "info.circle.fill";
    return "circle.fill";
}

LogItemModel logItemModel(const CardData &card)
{
    LogItemModel model;
    const auto *entries = card.value.getIf<CardValueType::log>();
    // The header needs a title; the count and the lines need at least one entry.
    if (!card.title.empty())
        model.header = itemHeader(card, named(SystemColor::gray), true, "doc.text");
    model.subtitle = card.subtitle;
    if (!entries || entries->empty())
        return model;
    model.count = integerText(std::int64_t(entries->size()));
    // One entry with a sender or a receiver is enough to set `conversation` for the whole log.
    model.conversation = std::any_of(entries->begin(), entries->end(),
                                     [](const LogEntry &entry) { return entry.from || entry.to; });
    model.lines.reserve(entries->size());
    for (const LogEntry &entry : *entries) {
        LogLineModel line;
        line.timestamp = entry.timestamp;
        line.levelSymbol = logLevelIcon(entry.level);
        line.levelColor = logLevelColor(entry.level);
        line.message = entry.message;
        // The message takes the level's colour name, which knows "debug" but not "dbg".
        line.messageColor = colorOr(entry.levelColorName(), SystemColor::primary);
        if (entry.from)
            line.from = avatarBadge(*entry.from);
        if (entry.to)
            line.to = avatarBadge(*entry.to);
        // Example: tag "handoff" becomes "[HANDOFF]", coloured by its tag colour name or else
        // gray.
        if (entry.tag) {
            line.tag = "[" + text::toUpper(*entry.tag) + "]";
            line.tagColor = colorOr(entry.tagColorName(), SystemColor::gray);
        }
        model.lines.push_back(std::move(line));
    }
    return model;
}

// --- Menu

MenuItemModel menuItemModel(const CardData &card)
{
    MenuItemModel model;
    model.subtitle = card.subtitle;
    const MenuData *data = card.value.getIf<CardValueType::menu>();
    if (!data)
        return model;
    // Only the first 15 entries show, separators included: 20 items give 15 entries and an
    // overflow of 5.
    const std::size_t shown = std::min(data->items.size(), MenuItemModel::kShownEntries);
    if (data->items.size() > shown)
        model.overflow = moreText(std::int64_t(data->items.size() - shown));
    const AdaptiveColor disabled = faded(named(SystemColor::gray), 0.5);
    for (std::size_t i = 0; i < shown; ++i) {
        const MenuItemData &item = data->items[i];
        MenuRowModel entry;
        // A separator sets no other field and widens the whole view.
        if (item.isSeparator) {
            entry.separator = true;
            model.fullWidth = true;
            model.entries.push_back(std::move(entry));
            continue;
        }
        const AdaptiveColor color = colorOr(item.color, SystemColor::primary);
        // A negative level counts as 0. Level 2 indents 32.
        const std::int64_t level = std::max<std::int64_t>(0, item.submenuLevel);
        entry.indent = double(level) * 16;
        // An icon wins. A submenu entry without an icon gets a tertiary chevron, and a top-level
        // entry without one gets no lead.
        if (item.icon) {
            entry.lead = MenuRowModel::Lead::symbol;
            entry.symbol = *item.icon;
            entry.symbolColor = item.isDisabled ? disabled : color;
        } else if (level >= 1) {
            entry.lead = MenuRowModel::Lead::chevron;
            entry.symbol = "chevron.right";
            entry.symbolColor = named(SystemColor::tertiary);
        }
        entry.title = item.title;
        // The title is cut only for a positive length shorter than the title, counting graphemes:
        // "Settings" with length 4 becomes "Sett...".
        if (item.length && *item.length > 0 && text::graphemeCount(item.title) > std::uint64_t(*item.length))
            entry.title = text::graphemePrefix(item.title, std::size_t(*item.length)) + "...";
        // A pushed size of 1e9 must not blow the row up.
        entry.titleSize = double(std::clamp<std::int64_t>(item.size.value_or(12), 1, 200));
        entry.titleColor = item.isDisabled ? disabled : color;
        entry.value = item.value;
        // Quaternary: a quieter step than tertiary.
        entry.valueColor =
            item.isDisabled ? faded(named(SystemColor::tertiary), 0.6) : named(SystemColor::secondary);
        if (item.value)
            model.fullWidth = true;
        // A disabled entry loses its link but keeps its href. With no href, href is an empty
        // string.
        entry.hasLink = item.href && !item.isDisabled;
        entry.href = item.href.value_or(std::string());
        model.entries.push_back(std::move(entry));
    }
    return model;
}

} // namespace quillpane
