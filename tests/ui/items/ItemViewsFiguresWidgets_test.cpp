// The figure and list item views on screen: the timer's shared tick and kept start, links
// that open through the URL opener, the log's scrolling box, the pulse while shown, and a
// screenshot of every view in light and dark.

#include "ui/items/ChecklistCardItemView.h"
#include "ui/items/CompactItemViews.h"
#include "ui/items/GaugeCardItemView.h"
#include "ui/items/LinkCardItemView.h"
#include "ui/items/ListCardItemView.h"
#include "ui/items/LogCardItemView.h"
#include "ui/items/MenuCardItemView.h"
#include "ui/items/MetricDeltaCardItemView.h"
#include "ui/items/PipelineCardItemView.h"
#include "ui/items/SecondTicker.h"
#include "ui/items/StagesCardItemView.h"
#include "ui/items/StatusGroupCardItemView.h"
#include "ui/items/StatusRows.h"
#include "ui/items/TableCardItemView.h"
#include "ui/items/TableGrid.h"
#include "ui/items/TimerCardItemView.h"
#include "ui/main/CardContentView.h"
#include "ui/style/SymbolCatalog.h"
#include "ui/style/ThemeManager.h"
#include "ui/widgets/LinkQuestion.h"

#include "fakes/FakeClock.h"
#include "fakes/FakeConfirmer.h"
#include "fakes/FakeUrlOpener.h"
#include "support/Artefacts.h"
#include "support/EventLoop.h"

#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string_view>
#include <utility>

using namespace quillpane;
using namespace std::chrono_literals;
using quillpane::test::artefact;
using quillpane::test::waitUntil;

namespace {

// Builds a card with the given id and value; the title defaults to "Item".
CardData item(const std::string &id, CardValue value, std::string title = "Item")
{
    CardData card;
    card.id = id;
    card.title = std::move(title);
    card.setValue(std::move(value));
    return card;
}

// The config and the state share one random id. The card is a push source holding the given items
// as a structured result.
CardState stateWith(std::vector<CardData> items)
{
    CardState state;
    state.config.id = Uuid::random();
    state.id = state.config.id;
    state.config.name = "Card";
    state.config.source = CardSource::push("card");
    state.result = CardFetchResult::structured(std::move(items), 1);
    return state;
}

// A view shown at a width in its own window.
struct Host
{
    QWidget window;
    // Zero margins and a trailing stretch give the view the full window width and only its own
    // height. processEvents lets show and layout take effect before the test reads anything.
    explicit Host(QWidget *view, int width = 360)
    {
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(view);
        column->addStretch(1);
        window.resize(width, 600);
        window.show();
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST(TimerCardItemView, FollowsTheSharedTickAndKeepsItsStartWhileKept)
{
    FakeClock clock;
    // A 5 ms tick, so the test sees updates without waiting for whole seconds.
    SecondTicker ticker(5ms);
    ItemViewServices services;
    services.clock = &clock;
    services.ticker = &ticker;

    auto *content = new CardContentView({}, services);
    // A 90-second target, shown as 1:30.
    const CardData timer = item("tea", CardValue::timer(TimerData { 90, std::nullopt, std::nullopt }), "Tea");
    content->setCardState(stateWith({ timer }));
    Host host(content);
    // Views are looked up by place, item id and index.
    auto *view = dynamic_cast<TimerCardItemView *>(content->itemView({ ItemPlace::list, "tea", 0 }));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->clockLabel()->text(), "1:30");
    // The shown timer view has joined the shared ticker, so it runs.
    EXPECT_TRUE(ticker.isRunning());

    // After 30.4 s, 90 − 30.4 = 59.6 s remain, and the label shows 0:59, so partial seconds are
    // dropped.
    clock.advance(std::chrono::milliseconds(30'400));
    ASSERT_TRUE(waitUntil([&] { return view->clockLabel()->text() == "0:59"; }));
    EXPECT_FALSE(view->completeRow()->isVisible());

    // A push that keeps the item's id keeps the view and its count.
    CardData pushed = timer;
    pushed.subtitle = "steeping";
    // The pushed card keeps the id "tea", so the content view keeps the same view object.
    content->setCardState(stateWith({ pushed }));
    EXPECT_EQ(content->itemView({ ItemPlace::list, "tea", 0 }), view);
    // Another 60 s makes 90.4 s elapsed, past the target, so the label reads 0:00 and the complete
    // row appears.
    clock.advance(std::chrono::milliseconds(60'000));
    ASSERT_TRUE(waitUntil([&] { return view->clockLabel()->text() == "0:00"; }));
    EXPECT_TRUE(view->completeRow()->isVisible());

    // A view placed anew starts from its full target.
    auto *other = new CardContentView({}, services);
    other->setCardState(stateWith({ timer }));
    Host second(other);
    auto *fresh = dynamic_cast<TimerCardItemView *>(other->itemView({ ItemPlace::list, "tea", 0 }));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->clockLabel()->text(), "1:30");

    // Hidden views leave the tick; with none shown it stops.
    host.window.hide();
    second.window.hide();
    EXPECT_FALSE(ticker.isRunning());
}

TEST(LinkedRows, OpenThroughTheUrlOpener)
{
    FakeUrlOpener opener;
    ItemViewServices services;
    services.opener = &opener;

    StatusGroupData group;
    // Three rows: one with an https link, one with no link, and one whose link has no scheme.
    group.services = { StatusGroupItem { "API", ServiceStatus::down, "502",
                                         "https://status.example.com/api" },
                       StatusGroupItem { "Web", ServiceStatus::up, {}, {} },
                       StatusGroupItem { "DB", ServiceStatus::up, {}, "example.com/db" } };
    auto *status = new StatusGroupCardItemView(services);
    status->setCard(item("s", CardValue::statusGroup(group), "Services"));
    Host statusHost(status);
    StatusRows *rows = status->rows();
    QTest::mouseClick(rows, Qt::LeftButton, {}, rows->serviceRect(0).center());
    QTest::mouseClick(rows, Qt::LeftButton, {}, rows->serviceRect(1).center()); // no link
    QTest::mouseClick(rows, Qt::LeftButton, {}, rows->serviceRect(2).center()); // no scheme
    // Only the https row reaches the opener.
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0], QUrl("https://status.example.com/api"));

    MenuData menu;
    MenuItemData open;
    open.title = "Open dashboard";
    open.href = "https://example.com/dash?a=1&b=2";
    MenuItemData disabled = open;
    disabled.title = "Disabled";
    disabled.isDisabled = true;
    menu.items = { open, disabled };
    auto *view = new MenuCardItemView(services);
    view->setCard(item("m", CardValue::menu(menu)));
    Host menuHost(view);
    MenuList *list = view->list();
    QTest::mouseClick(list, Qt::LeftButton, {}, list->entryRect(0).center());
    // A disabled entry has an empty entry rect, and a click on its row rect opens nothing, so the
    // second open below comes from the entry-0 click alone.
    EXPECT_TRUE(list->entryRect(1).isEmpty());
    QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(1).center());
    ASSERT_EQ(opener.opened.size(), 2u);
    EXPECT_EQ(opener.opened[1], QUrl("https://example.com/dash?a=1&b=2"));
}

// Every view that opens a pushed address goes through the opener's one rule: a web address
// opens, another scheme waits for the user, an overlong one never opens. The list asks on its
// own and hands over what the user accepted.
TEST(LinkedRows, EveryPushedLinkFollowsTheOpenersRule)
{
    // Three addresses: a web address, one with a non-web scheme, and one whose path alone is 100
    // KiB.
    const std::string web = "https://example.com/a";
    const std::string other = "javascript:alert(1)";
    const std::string overlong = "https://example.com/" + std::string(100 * 1024, 'a');
    FakeUrlOpener opener;
    std::vector<QUrl> asked;
    // The fake opener records each address it asks about and always answers no.
    opener.setAsk([&](const QUrl &url, std::function<void(bool)> answer) {
        asked.push_back(url);
        answer(false);
    });
    FakeConfirmer confirmer;
    ItemViewServices services;
    services.opener = &opener;
    services.confirmer = &confirmer;

    // Each caller builds a fresh view for one address, shows it and clicks or taps it. Host's
    // window becomes the view's parent through the layout, so leaving the lambda destroys both.
    const std::vector<std::pair<const char *, std::function<void(const std::string &)>>> callers = {
        { "link",
          [&](const std::string &url) {
              auto *view = new LinkCardItemView(services);
              view->setCard(item("l", CardValue::link(LinkData { url, "Open" })));
              Host host(view);
              QTest::mouseClick(view, Qt::LeftButton);
          } },
        { "menu",
          [&](const std::string &url) {
              MenuItemData entry;
              entry.title = "Open";
              entry.href = url;
              MenuData menu;
              menu.items = { entry };
              auto *view = new MenuCardItemView(services);
              view->setCard(item("m", CardValue::menu(menu)));
              Host host(view);
              QTest::mouseClick(view->list(), Qt::LeftButton, {}, view->list()->entryRect(0).center());
          } },
        { "status",
          [&](const std::string &url) {
              StatusGroupData group;
              group.services = { StatusGroupItem { "API", ServiceStatus::down, {}, url } };
              auto *view = new StatusGroupCardItemView(services);
              view->setCard(item("s", CardValue::statusGroup(group)));
              Host host(view);
              QTest::mouseClick(view->rows(), Qt::LeftButton, {}, view->rows()->serviceRect(0).center());
          } },
        { "list",
          [&](const std::string &url) {
              ListItemData row;
              row.text = "Row";
              row.url = url;
              auto *view = new ListCardItemView(services);
              view->setCard(item("r", CardValue::list({ row })));
              Host host(view);
              // The list row goes through the confirmer, and answering true accepts the open.
              view->tap(0);
              confirmer.answer(true);
          } },
    };
    // For each caller the web address opens, the overlong one adds nothing, and the other scheme
    // either goes to the opener's ask, which declines, or, for the list, to the confirmer, which
    // accepts.
    for (const auto &[name, click] : callers) {
        opener.opened.clear();
        asked.clear();
        click(web);
        EXPECT_EQ(opener.opened, std::vector<QUrl> { QUrl(QString::fromStdString(web)) }) << name;
        click(overlong);
        EXPECT_EQ(opener.opened.size(), 1u) << name;
        click(other);
        if (std::string_view(name) == "list") {
            // It put the opener's question itself, which showed the whole address.
            EXPECT_TRUE(asked.empty()) << name;
            // The confirmer's yes lets the list open the non-web address, a second open.
            EXPECT_EQ(opener.opened.size(), 2u) << name;
            const Confirmation question = linkQuestion(QUrl(QString::fromStdString(other)));
            EXPECT_EQ(confirmer.asked.back().title, question.title) << name;
            EXPECT_EQ(confirmer.asked.back().message, question.message) << name;
        } else {
            EXPECT_EQ(asked, std::vector<QUrl> { QUrl(QString::fromStdString(other)) }) << name;
            EXPECT_EQ(opener.opened.size(), 1u) << name;
        }
    }
    // An overlong list row asked nothing.
    EXPECT_EQ(confirmer.asked.size(), 2u);
}

TEST(StatusRows, CompactTooltipsAreEscaped)
{
    StatusGroupData group;
    group.compact = true;
    // A compact group whose service name contains markup.
    group.services = { StatusGroupItem { "<b>API</b>", ServiceStatus::down, {}, {} } };
    auto *status = new StatusGroupCardItemView(ItemViewServices {});
    status->setCard(item("s", CardValue::statusGroup(group), "Services"));
    Host host(status);
    // Reads the tooltip at the centre of the first service's rect.
    const QString tip = status->rows()->toolTipAt(status->rows()->serviceRect(0).center());
    EXPECT_TRUE(tip.contains("&lt;b&gt;API&lt;/b&gt;: down")) << tip.toStdString();
    EXPECT_FALSE(tip.contains("<b>"));
}

TEST(LogCardItemView, FiftyEntriesStopAt200AndScroll)
{
    std::vector<LogEntry> entries;
    // Fifty entries, with every third one (i = 0, 3, 6…) at error level.
    for (int i = 0; i < 50; ++i) {
        LogEntry entry;
        entry.message = "Entry " + std::to_string(i);
        entry.level = i % 3 == 0 ? "error" : "info";
        entry.timestamp = "12:00:" + std::to_string(10 + i);
        entries.push_back(entry);
    }
    auto *view = new LogCardItemView;
    view->setCard(item("log", CardValue::log(entries), "Build log"));
    Host host(view);
    LogBox *box = view->box();
    // Fifty entries need more than 200 pixels, so the box stops at 200 and shows its scroll bar.
    EXPECT_EQ(box->height(), 200);
    EXPECT_GT(box->contentHeight(box->width()), 200);
    EXPECT_TRUE(box->scrollBar()->isVisible());
    const int before = box->verticalScrollBar()->value();
    // A wheel delta of −240, two standard 120 steps, scrolls the content downward.
    QWheelEvent wheel(QPointF(40, 40), box->viewport()->mapToGlobal(QPointF(40, 40)), {}, QPoint(0, -240),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(box->viewport(), &wheel);
    EXPECT_GT(box->verticalScrollBar()->value(), before);
    // The visible scroll bar mirrors the viewport's own vertical scroll bar.
    EXPECT_EQ(box->scrollBar()->value(), box->verticalScrollBar()->value());

    // Two short entries: only as tall as they are.
    view->setCard(item("log", CardValue::log({ entries[0], entries[1] }), "Build log"));
    QCoreApplication::processEvents();
    // Two entries fit in under 80 pixels, so no scroll bar appears.
    EXPECT_LT(box->heightForWidth(box->width()), 80);
    EXPECT_FALSE(box->scrollBar()->isVisible());
}

TEST(StagesCardItemView, RingsPulseOnlyWhileShown)
{
    StagesData data;
    // One running stage, so exactly one pulse while the view is shown.
    data.stages = { StageItem { "Build", "done", {}, {}, {} }, StageItem { "Ship", "running", {}, {}, {} } };
    auto *view = new StagesCardItemView;
    view->setCard(item("st", CardValue::stages(data), "Deploy"));
    Host host(view);
    EXPECT_EQ(view->chain()->runningPulses(), 1);
    host.window.hide();
    EXPECT_EQ(view->chain()->runningPulses(), 0);
    host.window.show();
    EXPECT_EQ(view->chain()->runningPulses(), 1);
    // With no stage left running, setting the card removes the pulse.
    data.stages[1].status = "done";
    view->setCard(item("st", CardValue::stages(data), "Deploy"));
    EXPECT_EQ(view->chain()->runningPulses(), 0);
}

TEST(TableGrid, LaysOutEveryRowOncePerWidth)
{
    TableData data;
    data.columns = { TableColumn { "a", "A", {}, {} }, TableColumn { "b", "B", "right", {} } };
    // Two hundred rows, where row 3 holds one 300-character word followed by " end".
    for (int i = 0; i < 200; ++i) {
        TableRow row;
        row.cells["a"] =
            TableCell { i == 3 ? std::string(300, 'w') + " end" : "Row " + std::to_string(i), {}, {}, {} };
        row.cells["b"] = TableCell { "ok", {}, {}, {} };
        data.rows.push_back(row);
    }
    auto *view = new TableCardItemView;
    view->setCard(item("t", CardValue::table(data), "Hosts"));
    Host host(view, 300);
    // One height per row, computed for the grid's current width.
    const auto &heights = view->grid()->rowHeights(view->grid()->width());
    ASSERT_EQ(heights.size(), 200u);
    EXPECT_GT(heights[3], heights[2]); // the long text wraps in its column
    // The grid's actual height agrees with its height-for-width at that width.
    EXPECT_EQ(view->grid()->height(), view->grid()->heightForWidth(view->grid()->width()));
}

// Every view once, in light and in dark, for people to look at.
TEST(FigureItemViews, Screenshots)
{
    FakeClock clock;
    ItemViewServices services;
    services.clock = &clock;

    std::vector<CardData> items;
    // 72 of 128 GB.
    CardData gauge = item("g", CardValue::gauge(GaugeData { 72, 128, std::nullopt, "GB" }), "Disk");
    gauge.icon = "internaldrive";
    gauge.subtitle = "of the system volume";
    items.push_back(gauge);
    items.push_back(item(
        "c",
        CardValue::checklist(
            { { "Write the release notes", true }, { "Tag the build", false }, { "Announce it", false } }),
        "Release"));
    MetricDeltaData metric;
    metric.current = 1250;
    metric.previous = 1000;
    metric.format = "currency:USD";
    metric.period = "vs last week";
    metric.sparkline = std::vector<double> { 3, 5, 4, 8, 7, 12 };
    items.push_back(item("md", CardValue::metricDelta(metric), "Revenue"));
    items.push_back(item("ti", CardValue::timer(TimerData { 75, "countdown", std::nullopt }), "Tea"));
    TableData table;
    table.columns = { TableColumn { "host", "Host", {}, {} }, TableColumn { "state", "State", "center", {} },
                      TableColumn { "load", "Load", "right", {} } };
    // Each tuple gives host, state, colour and load. The beta row has no load cell, so that cell
    // is missing.
    for (auto [host, state, color, load] : { std::tuple { "alpha", "up", "green", "0.42" },
                                             { "beta", "down", "red", "-" },
                                             { "gamma", "up", "green", "1.70" } }) {
        TableRow row;
        row.cells["host"] = TableCell { host, {}, "server.rack", {} };
        row.cells["state"] = TableCell { state, color, {}, true };
        if (std::string(load) != "-")
            row.cells["load"] = TableCell { load, {}, {}, {} };
        table.rows.push_back(row);
    }
    table.striped = true;
    table.maxRows = 2;
    items.push_back(item("tb", CardValue::table(table), "Hosts"));
    StagesData stages;
    stages.stages = { StageItem { "Build", "done", {}, {}, {} },
                      StageItem { "Test", "done", "42 passed", {}, {} },
                      StageItem { "Ship", "running", {}, {}, {} },
                      StageItem { "Verify", "pending", {}, {}, {} } };
    items.push_back(item("sg", CardValue::stages(stages), "Deploy"));
    // The same stages again, this time laid out vertically as a separate item.
    stages.vertical = true;
    items.push_back(item("sv", CardValue::stages(stages), "Deploy, vertical"));
    PipelineData pipeline;
    PipelineTask running;
    running.title = "Index the archive";
    running.status = PipelineTaskStatus::running;
    running.progress = 0.4;
    running.eta = "3m";
    // One assignee with a colour and one without.
    running.assignees = std::vector<LogAvatar> { { "alice", "purple", {} }, { "bob", {}, {} } };
    running.meta = "batch 4 of 10";
    PipelineTask blocked;
    blocked.title = "Publish";
    blocked.status = PipelineTaskStatus::blocked;
    PipelineTask queued;
    queued.title = "Notify";
    queued.status = PipelineTaskStatus::queued;
    pipeline.tasks = { running, blocked, queued };
    items.push_back(item("p", CardValue::pipeline(pipeline), "Jobs"));
    StatusGroupData group;
    group.services = { StatusGroupItem { "API", ServiceStatus::down, "502", "https://example.com" },
                       StatusGroupItem { "Web", ServiceStatus::up, {}, {} },
                       StatusGroupItem { "Queue", ServiceStatus::maintenance, {}, {} } };
    items.push_back(item("st", CardValue::statusGroup(group), "Services"));
    group.compact = true;
    items.push_back(item("sc", CardValue::statusGroup(group), "Services, compact"));
    LogEntry first;
    first.message = "Handing the review over";
    first.from = LogAvatar { "planner", "purple", {} };
    first.to = LogAvatar { "reviewer", {}, {} };
    first.tag = "handoff";
    first.timestamp = "12:01";
    LogEntry second;
    second.message = "Found two issues in the parser";
    second.from = LogAvatar { "reviewer", {}, {} };
    second.tag = "response";
    items.push_back(item("lg", CardValue::log({ first, second }), "Agents"));
    LogEntry plain;
    plain.message = "Disk almost full";
    plain.level = "warning";
    plain.timestamp = "12:02";
    LogEntry debug;
    debug.message = "cache hit";
    debug.level = "dbg";
    items.push_back(item("lp", CardValue::log({ plain, debug }), "Server log"));
    MenuData menu;
    MenuItemData a;
    a.title = "Dashboards";
    a.icon = "chart.bar.fill";
    a.value = "3";
    MenuItemData b;
    b.title = "Production";
    b.submenuLevel = 1;
    b.href = "https://example.com";
    MenuItemData separator;
    separator.isSeparator = true;
    MenuItemData c;
    c.title = "Disabled entry";
    c.isDisabled = true;
    menu.items = { a, b, separator, c };
    items.push_back(item("mn", CardValue::menu(menu)));
    // An empty table must still be taller than 20 pixels, like every other view.
    items.push_back(item("empty", CardValue::table({}), "Empty table"));

    // Each scheme builds a fresh content view with that scheme's palette.
    for (ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
        auto *content = new CardContentView({}, services);
        content->setPalette(paletteFor(scheme));
        content->setAutoFillBackground(true);
        content->setCardState(stateWith(items));
        Host host(content, 380);
        // Sizing the window to the content's size hint lays out and grabs every item.
        host.window.resize(380, content->sizeHint().height());
        QCoreApplication::processEvents();
        for (const CardData &i : items) {
            QWidget *view = content->itemView({ ItemPlace::list, i.id, 0 });
            ASSERT_TRUE(view) << i.id;
            // Each item has a view, and each is taller than 20 pixels.
            EXPECT_GT(view->height(), 20) << i.id;
        }
        const QImage image = content->grab().toImage();
        EXPECT_TRUE(image.save(artefact(scheme == ColorScheme::light ? "figure_item_views_light.png"
                                                                     : "figure_item_views_dark.png")));
        // The down statuses and the red table cell should leave the scheme's red somewhere in the
        // grab.
        EXPECT_TRUE(quillpane::test::hasPixelNear(image, systemColor(SystemColor::red).resolved(scheme)));
    }
}

TEST(FigureItemViews, EverySymbolTheyNameIsInTheCatalog)
{
    // Every symbol name the figure views use must be present in SymbolCatalog.
    for (const char *name : { "checklist",
                              "circle",
                              "circle.fill",
                              "checkmark.circle.fill",
                              "timer",
                              "tablecells",
                              "arrow.right.circle",
                              "list.bullet.rectangle",
                              "list.bullet",
                              "xmark.circle.fill",
                              "exclamationmark.triangle.fill",
                              "pause.circle.fill",
                              "minus.circle",
                              "xmark.circle",
                              "exclamationmark.circle.fill",
                              "wrench.and.screwdriver.fill",
                              "questionmark.circle.fill",
                              "arrow.up.right",
                              "doc.text",
                              "ant.fill",
                              "info.circle.fill",
                              "arrow.right",
                              "chevron.right",
                              "arrow.up",
                              "arrow.down",
                              "minus" })
        EXPECT_TRUE(SymbolCatalog::contains(name)) << name;
}
