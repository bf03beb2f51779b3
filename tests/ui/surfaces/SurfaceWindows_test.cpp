/*
 * Tests the program's on-screen surfaces with real Qt widgets: desktop card views, panel windows
 * driven through DesktopWidgetManager and QtDesktopPanelHost, the tray items sheet, the notch
 * panel and strip, and the coordinate and mask helpers. Cards come from the shared fixture
 * builders. Managers and the sheet read card states through a callback that returns a reference to
 * a vector the test owns, so a test edits that vector and then calls refreshPanels or a save to
 * publish the change. Most tests save a grab as an artefact and then check texts, visibility,
 * geometry, palette colours or pixels. Fake clock, scheduler and user defaults keep time and
 * stored settings under test control.
 */
#include "ui/surfaces/DesktopCardView.h"
#include "ui/surfaces/DesktopPanelWindow.h"
#include "ui/surfaces/DesktopWidgetManager.h"
#include "ui/surfaces/MenuBarManagerView.h"
#include "ui/surfaces/NotchCollapsedView.h"
#include "ui/surfaces/NotchPanelView.h"
#include "ui/surfaces/NotchGeometry.h"
#include "ui/surfaces/QtDesktopPanelHost.h"
#include "ui/surfaces/QtNotchPanelHost.h"
#include "ui/surfaces/ScreenCoordinates.h"

#include "fakes/FakeClock.h"
#include "fakes/FakeScheduler.h"
#include "fakes/FakeUserDefaults.h"
#include "model/LinkData.h"
#include "support/Artefacts.h"
#include "support/CutTexts.h"
#include "support/DesktopWords.h"
#include "support/EventLoop.h"
#include "support/GuiStateCheck.h"
#include "ui/items/CardItemView.h"
#include "ui/items/SecondTicker.h"
#include "ui/main/CardContentView.h"
#include "ui/style/SymbolCatalog.h"
#include "ui/style/ThemeManager.h"
#include "ui/surfaces/SurfaceFixtures.h"
#include "ui/widgets/ActivityIndicator.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/PlainSymbolButton.h"
#include "ui/widgets/SymbolView.h"
#include "ui/widgets/ThinScrollBar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace quillpane;
using namespace quillpane::surfacetest;

namespace {

// Flattens a menu's actions into their texts and writes a separator as "-", so a whole menu
// compares against one QStringList literal.
QStringList texts(const QMenu &menu)
{
    QStringList out;
    for (const QAction *action : menu.actions())
        out << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return out;
}

// Returns the submenu of the first action whose text equals title. It returns null when no action
// matches or the matching action carries no menu, so callers assert on the result before using it.
QMenu *submenu(const QMenu &menu, const QString &title)
{
    for (QAction *action : menu.actions())
        if (action->text() == title)
            return action->menu();
    return nullptr;
}

// Records what a DesktopCardView reports: counts of refresh and close requests, and every layout
// chosen, in order. The lambdas capture this, so a Calls must outlive any view built from its
// callbacks.
struct Calls
{
    int refresh = 0;
    int close = 0;
    std::vector<DesktopWidgetLayout> layouts;

    DesktopCardView::Callbacks callbacks()
    {
        DesktopCardView::Callbacks c;
        c.onRefresh = [this] {
            ++refresh;
        };
        c.onClose = [this] {
            ++close;
        };
        c.onLayout = [this](DesktopWidgetLayout l) {
            layouts.push_back(l);
        };
        return c;
    }
};

} // namespace

TEST(DesktopCardView, ContextMenuBySource)
{
    Calls calls;
    DesktopCardView view(calls.callbacks(), {}, {});
    // A push-source card, the card() default, has no Refresh entry. Its current layout col3 must
    // check exactly the third Columns entry.
    view.setCardState(card("push"), DesktopWidgetLayout::col3);
    std::unique_ptr<QMenu> push(view.buildContextMenu(nullptr));
    EXPECT_EQ(texts(*push), (QStringList { "Size", "Layout", "Align", "-", "Close" }));
    QMenu *layout = submenu(*push, "Layout");
    ASSERT_TRUE(layout);
    EXPECT_EQ(texts(*layout), (QStringList { "Grid (Auto)", "Compact", "-", "Columns" }));
    QMenu *columns = submenu(*layout, "Columns");
    ASSERT_TRUE(columns);
    // Adding the checked flags over the whole Columns submenu shows that the choices are
    // exclusive: exactly one is checked.
    int checked = 0;
    for (QAction *action : columns->actions())
        checked += action->isChecked();
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(columns->actions()[2]->isChecked()); // "3 Columns"
    columns->actions()[2]->trigger(); // the current one still calls
    // Triggering the layout that is already current still reaches onLayout, so the callback sees
    // col3 exactly once.
    EXPECT_EQ(calls.layouts, std::vector<DesktopWidgetLayout> { DesktopWidgetLayout::col3 });
    EXPECT_EQ(texts(*submenu(*push, "Align")),
              (QStringList { "Top", "Bottom", "Left", "Right", "-", "Top Left", "Top Right", "Bottom Left",
                             "Bottom Right" }));

    // A pull card with a file source adds Refresh before the separator and leaves the other
    // top-level entries as they were.
    view.setCardState(card("file", {}, CardSource::pull(PullMode::file)), DesktopWidgetLayout::grid);
    std::unique_ptr<QMenu> pull(view.buildContextMenu(nullptr));
    EXPECT_EQ(texts(*pull), (QStringList { "Size", "Layout", "Align", "Refresh", "-", "Close" }));
}

TEST(DesktopCardView, AgeFollowsTheSharedTick)
{
    FakeClock clock;
    // The shared ticker fires every 10 ms, so a change of the age text can show up quickly inside
    // waitUntil.
    SecondTicker ticker(std::chrono::milliseconds(10));
    ItemViewServices items;
    items.clock = &clock;
    items.ticker = &ticker;
    Calls calls;
    DesktopCardView view(calls.callbacks(), {}, items);
    CardState state = card("file", CardFetchResult::simple("1"), CardSource::pull(PullMode::file));
    // A last success 30 seconds before the fake clock's now gives a non-empty age text to compare
    // against.
    state.lastSuccessfulUpdate = clock.now() - std::chrono::seconds(30);
    view.setCardState(state, DesktopWidgetLayout::grid);
    view.show();
    const QString before = view.ageLabel()->text();
    EXPECT_FALSE(before.isEmpty());
    // Only the fake clock moves, by five minutes. The label must change once the event loop runs,
    // which waitUntil allows while it polls.
    clock.advance(std::chrono::minutes(5));
    EXPECT_TRUE(test::waitUntil([&] { return view.ageLabel()->text() != before; })) << before.toStdString();
    // After hiding, the ticker must report zero subscribers, so the view holds its subscription
    // only while it is shown.
    view.hide();
    EXPECT_EQ(ticker.subscriberCount(), 0u);
}

TEST(DesktopCardView, RefreshButtonIsOffWhileLoading)
{
    Calls calls;
    DesktopCardView view(calls.callbacks(), {}, {});
    CardState state = card("http", CardFetchResult::simple("42"), CardSource::pull(PullMode::http));
    // While the card is loading, a click on the refresh button is ignored and the button draws its
    // symbol at 0.4 opacity.
    state.isLoading = true;
    view.setCardState(state, DesktopWidgetLayout::grid);
    view.resize(300, 200);
    view.show();
    QTest::mouseClick(view.refreshButton(), Qt::LeftButton);
    EXPECT_EQ(calls.refresh, 0);
    EXPECT_DOUBLE_EQ(view.refreshButton()->symbolOpacity(), 0.4);
    // The menu entry still refreshes.
    std::unique_ptr<QMenu> menu(view.buildContextMenu(nullptr));
    // The context menu's Refresh bypasses the loading guard, so this trigger makes the first
    // refresh call.
    for (QAction *action : menu->actions())
        if (action->text() == "Refresh")
            action->trigger();
    EXPECT_EQ(calls.refresh, 1);
    // With loading cleared and the same state reapplied, the same button click reaches onRefresh
    // and gives the second call.
    state.isLoading = false;
    view.setCardState(state, DesktopWidgetLayout::grid);
    QTest::mouseClick(view.refreshButton(), Qt::LeftButton);
    EXPECT_EQ(calls.refresh, 2);
    EXPECT_EQ(view.resultLabel()->text(), "42");

    // An empty push card hides the refresh button and shows the waiting text in place of a value.
    view.setCardState(card("push"), DesktopWidgetLayout::grid);
    EXPECT_FALSE(view.refreshButton()->isVisible());
    EXPECT_EQ(view.resultLabel()->text(), QString::fromUtf8("Waiting for data\u2026"));
    view.grab().save(test::artefact("desktop-card-awaiting.png"));
}

TEST(DesktopCardView, MessagesAndRefreshCarryTheirSymbols)
{
    Calls calls;
    DesktopCardView view(calls.callbacks(), {}, {});
    view.resize(300, 200);
    view.show();
    // Each case pairs a fetch result with the label text and symbol name it should show. One view
    // is reused across all cases, so applying the plain value after the error must also hide the
    // symbol left by the error.
    const struct
    {
        CardFetchResult result;
        QString text;
        const char *symbol; // none: no symbol shown
    } cases[] = {
        { CardFetchResult::awaitingPush(), QString::fromUtf8("Waiting for data\u2026"),
          "antenna.radiowaves.left.and.right" },
        { CardFetchResult::error("Connection refused", CardErrorType::offline), "Connection refused",
          "exclamationmark.triangle" },
        { CardFetchResult::simple("42"), "42", nullptr },
    };
    for (const auto &c : cases) {
        view.setCardState(card("http", c.result, CardSource::pull(PullMode::http)),
                          DesktopWidgetLayout::grid);
        EXPECT_EQ(view.resultLabel()->text(), c.text);
        EXPECT_EQ(view.resultSymbol()->isVisible(), c.symbol != nullptr) << c.text.toStdString();
        if (c.symbol) {
            EXPECT_EQ(view.resultSymbol()->symbol(), c.symbol);
            // Each expected name must also be one that SymbolCatalog can draw.
            EXPECT_TRUE(SymbolCatalog::contains(c.symbol));
            // The pair stands centred, the symbol before the text.
            EXPECT_LT(view.resultSymbol()->geometry().right(), view.resultLabel()->geometry().left());
        }
    }
    // The error state is applied again before the grab so that the saved artefact shows the error
    // with its symbol.
    view.setCardState(card("http", CardFetchResult::error("Connection refused", CardErrorType::offline),
                           CardSource::pull(PullMode::http)),
                      DesktopWidgetLayout::grid);
    view.grab().save(test::artefact("desktop-card-error.png"));

    std::unique_ptr<QMenu> menu(view.buildContextMenu(nullptr));
    const QList<QAction *> actions = menu->actions();
    // Finds the Refresh entry by text, which then must carry a non-null icon.
    const auto refresh =
        std::find_if(actions.begin(), actions.end(), [](QAction *a) { return a->text() == "Refresh"; });
    ASSERT_NE(refresh, actions.end());
    EXPECT_FALSE((*refresh)->icon().isNull());
}

namespace {

// A countdown timer item with target 3600. Built on item(), so its id and title are both t.
CardData timerItem()
{
    CardData timer = item("t", CardValueType::timer);
    TimerData data;
    data.target = 3600;
    data.mode = "countdown";
    timer.setValue(CardValue::timer(data));
    return timer;
}

// Holds a two-column structured card A of three items and an empty push card B. The manager's
// initializer names host, defaults and scheduler, so those members are declared before it. Its
// states callback returns the live states vector, which tests edit before calling refreshPanels.
struct DesktopFixture : ::testing::Test
{
    DesktopFixture()
    {
        states = { structuredCard("A", { numberItem("a", 1), textItem("b", "x"), timerItem() }, 2),
                   card("B") };
        // The host gets its manager in the body because the manager member is constructed only
        // after the host.
        host.setManager(&manager);
    }
    // Finds the open panel window for a card id by scanning the host's windows, or returns null if
    // that card has no panel.
    DesktopPanelWindow *window(const Uuid &id)
    {
        for (DesktopPanelWindow *w : host.windows())
            if (w->cardId() == id)
                return w;
        return nullptr;
    }

    std::vector<CardState> states;
    FakeUserDefaults defaults;
    FakeScheduler scheduler;
    QtDesktopPanelHost host { {}, {}, {} };
    DesktopWidgetManager manager {
        { host, defaults, scheduler, [this]() -> const std::vector<CardState> & { return states; }, {} }
    };
};

} // namespace

TEST_F(DesktopFixture, ItemViewsSurvivePushesToOtherCards)
{
    manager.showPanel(states[0].id);
    manager.showPanel(states[1].id);
    DesktopPanelWindow *panel = window(states[0].id);
    ASSERT_TRUE(panel);
    // The timer keeps its view, and so its count, across pushes to other cards and its own.
    const ItemKey tile = panel->cardView()->content()->plan().gridHead.at(0).key;
    const ItemKey timer = panel->cardView()->content()->plan().fullWidth.at(0).key;
    CardItemView *tileView = panel->cardView()->content()->itemView(tile);
    CardItemView *timerView = panel->cardView()->content()->itemView(timer);
    ASSERT_TRUE(tileView && timerView);
    // A push to B alone, with a higher revision, goes through refreshPanels for all cards. A's
    // timer view must be the same object afterwards.
    states[1].result = CardFetchResult::simple("new");
    states[1].revision = 2;
    manager.refreshPanels(states);
    EXPECT_EQ(panel->cardView()->content()->itemView(timer), timerView);
    // Now A's own values change with revision 3. The same keys must map to the same view objects,
    // and the tile view must hold the new number 2.
    states[0].result =
        CardFetchResult::structured({ numberItem("a", 2), textItem("b", "y"), timerItem() }, 2);
    states[0].revision = 3;
    manager.refreshPanels(states);
    EXPECT_EQ(panel->cardView()->content()->itemView(tile), tileView);
    EXPECT_EQ(panel->cardView()->content()->itemView(timer), timerView);
    EXPECT_EQ(tileView->card().value.get<CardValueType::number>(), 2);
    panel->grab().save(test::artefact("desktop-panel.png"));
}

TEST_F(DesktopFixture, FarStoredFrameOpensOnScreen)
{
    // Stores a small grid panel at (-90000, 70000), far from any screen. Restoring it must place
    // it so that it intersects the primary screen's available area.
    defaults.setValue(
        kPanelStatesKey,
        panelStatesJson({ PanelState { states[0].id, -90000, 70000, "small", {}, {}, "grid" } }));
    manager.restorePanels();
    DesktopPanelWindow *panel = window(states[0].id);
    ASSERT_TRUE(panel);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(available.intersects(panel->geometry()))
        << panel->geometry().x() << "," << panel->geometry().y();
    // The small size opens as 200 by 150.
    EXPECT_EQ(panel->size(), QSize(200, 150));
    // A panel must not take focus when shown, both by widget attribute and by window flag.
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(panel->windowFlags() & Qt::WindowDoesNotAcceptFocus);
}

TEST(DesktopPanelWindow, FollowsALiveThemeChangeAndScrollsWithTheThinBar)
{
    const test::ScopedApplicationPalette palette;
    std::vector<CardData> many;
    for (int i = 0; i < 12; ++i)
        many.push_back(textItem("t" + std::to_string(i), "row " + std::to_string(i)));
    std::vector<CardState> states { structuredCard("Items", many, 1), card("Simple", CardFetchResult::simple("A value")) };
    FakeUserDefaults defaults;
    FakeScheduler scheduler;
    {
        // theme is declared before host, whose window hook captures it by reference, so it
        // outlives every call of that hook. The inner scope ends host and manager before states
        // and the fakes they read.
        ThemeManager theme(defaults);
        theme.setAppearanceMode(AppearanceMode::light);
        // Each panel window the host creates goes through theme.applyTo.
        QtDesktopPanelHost host({}, {}, [&](QWidget *window) { theme.applyTo(window); });
        DesktopWidgetManager manager(
            { host, defaults, scheduler, [&]() -> const std::vector<CardState> & { return states; }, {} });
        host.setManager(&manager);
        manager.showPanel(states[0].id);
        manager.showPanel(states[1].id);
        ASSERT_EQ(host.windows().size(), 2u);
        // Switches to dark and then back to light with both panels open, so the switch is checked
        // in both directions.
        for (const AppearanceMode mode : { AppearanceMode::dark, AppearanceMode::light }) {
            const bool dark = mode == AppearanceMode::dark;
            SCOPED_TRACE(dark ? "to dark" : "back to light");
            // What the settings' theme picker does while the panels are open.
            theme.setAppearanceMode(mode);
            // The manager's applyAppearance follows the theme change, as with the settings picker.
            manager.applyAppearance();
            for (DesktopPanelWindow *panel : host.windows()) {
                panel->grab().save(test::artefact(QStringLiteral("desktop-panel-%1-%2.png")
                                                      .arg(dark ? "dark" : "light", panel->windowTitle())));
                // Every child widget of every panel must report the new scheme.
                for (const QWidget *w : panel->findChildren<QWidget *>())
                    EXPECT_EQ(effectiveColorScheme(*w), dark ? ColorScheme::dark : ColorScheme::light)
                        << w->metaObject()->className();
                for (const QLabel *l : panel->findChildren<QLabel *>())
                    if (l->isVisibleTo(panel) && !l->text().isEmpty()) {
                        // A visible, non-empty label must have lightness 150 or more on dark and
                        // 100 or less on light.
                        const int lightness = l->palette().color(QPalette::WindowText).lightness();
                        EXPECT_TRUE(dark ? lightness >= 150 : lightness <= 100) << l->text().toStdString();
                    }
            }
        }
        // Twelve rows overflow a medium panel: the program's thin bar scrolls them, not a classic one.
        DesktopPanelWindow *items = host.windows().front()->cardId() == states[0].id ? host.windows().front()
                                                                                      : host.windows().back();
        // The host's window order is not assumed: the Items panel is picked by card id, and each
        // of its scroll areas must use a ThinScrollBar vertically.
        const QList<QScrollArea *> areas = items->findChildren<QScrollArea *>();
        ASSERT_FALSE(areas.isEmpty());
        for (QScrollArea *area : areas)
            EXPECT_TRUE(qobject_cast<ThinScrollBar *>(area->verticalScrollBar())) << "a classic scroll bar";
    }
}

namespace {

// The desktop panel of one card, shown and drawn; window() is null unless exactly one opened.
class OneDesktopPanel
{
public:
    // Shows the first card's panel only. window() is set only if exactly one window opened and it
    // was exposed. processEvents then lets layout settle before tests measure geometry.
    explicit OneDesktopPanel(std::vector<CardState> states)
        : m_states(std::move(states))
    {
        m_host.setManager(&m_manager);
        m_manager.showPanel(m_states.at(0).id);
        if (m_host.windows().size() == 1 && QTest::qWaitForWindowExposed(m_host.windows().front())) {
            m_window = m_host.windows().front();
            QCoreApplication::processEvents();
        }
    }

    DesktopPanelWindow *window() const { return m_window; }

private:
    // Declared first because the manager's states callback returns it, so it lives as long as the
    // manager.
    std::vector<CardState> m_states;
    FakeUserDefaults m_defaults;
    FakeScheduler m_scheduler;
    QtDesktopPanelHost m_host { {}, {}, {} };
    // Built after the host and the fakes, which its initializer names. The constructor then links
    // the host back to it.
    DesktopWidgetManager m_manager {
        { m_host, m_defaults, m_scheduler, [this]() -> const std::vector<CardState> & { return m_states; }, {} }
    };
    DesktopPanelWindow *m_window = nullptr;
};

} // namespace

// The default Disk card on a panel of the default size: its two by two tiles show whole, their
// names and values uncut, and nothing has to scroll.
TEST(DesktopPanelWindow, TheDiskCardsTilesShowWholeAtTheDefaultSize)
{
    // Makes a text tile with a symbol name and a colour name, to match the Disk card's four tiles.
    const auto tile = [](const std::string &title, const std::string &value, const std::string &icon,
                         const std::string &color) {
        CardData d = textItem(title, value);
        d.icon = icon;
        d.color = color;
        return d;
    };
    // Four tiles in two columns, from a script pull card, on a panel of the default size.
    std::vector<CardState> states { card("Disk",
                                         CardFetchResult::structured({ tile("Used", "97G", "internaldrive.fill", "green"),
                                                                       tile("Free", "152G", "externaldrive.badge.checkmark", "green"),
                                                                       tile("Total", "249G", "cylinder.fill", "blue"),
                                                                       tile("Usage", "39%", "chart.pie.fill", "green") },
                                                                     2),
                                         CardSource::pull(PullMode::script)) };
    OneDesktopPanel shown(states);
    DesktopPanelWindow *panel = shown.window();
    ASSERT_TRUE(panel);
    panel->grab().save(test::artefact("desktop-panel-disk-default.png"));
    // No text in the panel may be reported as cut.
    EXPECT_EQ(test::cutTexts(*panel), QStringList());
    for (QScrollArea *area : panel->findChildren<QScrollArea *>())
        EXPECT_EQ(area->verticalScrollBar()->maximum(), 0) << "the tiles scroll";
    int tiles = 0;
    for (const CardItemView *view : panel->findChildren<CardItemView *>()) {
        // Hidden item views are skipped. Each visible one must lie wholly inside the panel's rect,
        // and exactly four must show.
        if (!view->isVisibleTo(panel))
            continue;
        ++tiles;
        const QRect inPanel(view->mapTo(panel, QPoint(0, 0)), view->size());
        EXPECT_TRUE(panel->rect().contains(inPanel)) << inPanel.x() << "," << inPanel.y() << " " << inPanel.width()
                                                     << "x" << inPanel.height();
    }
    EXPECT_EQ(tiles, 4);
}

// A short link label shows whole wherever the link lies beside another tile: in the main
// window's card (its own tile width) and on a desktop panel of the default size.
TEST(CardContentView, AShortLinkLabelShowsWholeInAGrid)
{
    // A link titled Server beside a text tile, in two columns.
    CardData link = item("l", CardValueType::link);
    link.title = "Server";
    link.setValue(CardValue::link(LinkData { "ssh://host", std::string("ssh host") }));
    CardState state = structuredCard("Links", { link, textItem("Load", "0.42") }, 2);
    {
        // First in a plain 426-wide window, with a stretch under the content. This window is
        // destroyed before the desktop panel is built.
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *content = new CardContentView;
        column->addWidget(content);
        column->addStretch();
        content->setCardState(state);
        window.resize(426, 400);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        window.grab().save(test::artefact("link-in-tile-grid.png"));
        EXPECT_EQ(test::cutTexts(window), QStringList());
    }
    // Then the same state on a desktop panel of the default size.
    OneDesktopPanel shown({ state });
    DesktopPanelWindow *panel = shown.window();
    ASSERT_TRUE(panel);
    panel->grab().save(test::artefact("link-on-desktop-panel.png"));
    EXPECT_EQ(test::cutTexts(*panel), QStringList());
}

TEST(ScreenCoordinates, ConversionOffTheOrigin)
{
    const QRect primary(100, 50, 1440, 900);
    const PanelRect frame { 1124, 80, 300, 200 };
    // Worked example: x = 100 + 1124 = 1224. y flips against the screen height: 50 + 900 - 80 -
    // 200 = 670. So a PanelRect's y counts up from the primary screen's bottom.
    const QRect qt = toQtGeometry(frame, primary);
    EXPECT_EQ(qt, QRect(1224, 670, 300, 200));
    // Converting back must give the original frame exactly.
    EXPECT_EQ(fromQtGeometry(qt, primary), frame);
    // The primary screen's top-left pixel is at the top of the desktop's coordinates.
    const PanelRect corner = fromQtPoint(QPoint(100, 50), primary);
    EXPECT_EQ(corner.x, 0);
    EXPECT_EQ(corner.y, 899);
}

namespace {

// The card store as the sheet sees it: saves replace the configuration and publish at once.
struct CountingStore
{
    // The cards the sheet lists. Saves edit their configs in place.
    std::vector<CardState> states;
    // Every config saved, in order, so tests can count saves per click.
    std::vector<CardConfig> saves;
    // Null until the test sets it after building the sheet, so saves made while the sheet is being
    // built do not call back into it.
    MenuBarManagerView *sheet = nullptr;

    // Gives the sheet a states getter, a save callback and the en_US locale. A save replaces the
    // matching card's config and at once calls cardStatesChanged, so a save re-enters the sheet
    // during the click that caused it.
    MenuBarManagerView::Services services()
    {
        return { [this]() -> const std::vector<CardState> & { return states; },
                 [this](const CardConfig &config) {
                     saves.push_back(config);
                     for (CardState &s : states)
                         if (s.id == config.id)
                             s.config = config;
                     if (sheet)
                         sheet->cardStatesChanged();
                 },
                 "en_US" };
    }
};

// A number item of 1234.5678 whose tray flag starts as given.
CardData barItem(const std::string &id, const std::string &title, bool on)
{
    CardData d = numberItem(id, 1234.5678);
    d.title = title;
    d.menuBar = on;
    return d;
}

} // namespace

TEST(MenuBarManagerView, CountsFlipsAndHideAll)
{
    CountingStore store;
    CardState twins = structuredCard("Twins", { barItem("a", "CPU", true), barItem("b", "CPU", true) });
    CardState simple = card("Simple", CardFetchResult::simple("1"));
    simple.config.defaultMenuBar = true;
    CardState quiet = card("Quiet", CardFetchResult::simple("2"));
    quiet.config.menuBarSuppressed = true;
    CardState extractions = card("Ex", CardFetchResult::structured({ barItem("v", "temp", false) }, 1));
    JSONPathExtraction e;
    e.id = Uuid::random();
    e.title = "temp";
    e.menuBar = true;
    extractions.config.jsonPathExtractions = { e };
    CardState third = structuredCard("Third", { barItem("c", "RAM", true), barItem("d", "GPU", true) });
    store.states = { twins, simple, quiet, extractions, third };

    MenuBarManagerView sheet(store.services());
    store.sheet = &sheet;
    // Six items shown: twins 2, simple 1 through defaultMenuBar, Ex 1 through its temp extraction,
    // third 2. quiet is suppressed. Six is over the maximum of five, so the label turns red.
    EXPECT_EQ(sheet.countLabel()->text(), "6 of 5 max");
    EXPECT_EQ(sheet.countLabel()->palette().color(QPalette::WindowText), systemColor(SystemColor::red).light);
    EXPECT_EQ(sheet.width(), 400);
    auto rows = sheet.switchRows();
    // Seven rows: the two twins, simple, quiet, Ex's one row and third's two.
    ASSERT_EQ(rows.size(), 7u);
    MenuBarManagerView::Row *first = rows[0];

    // One twin off: both follow the shared override, the other on the next turn with a save.
    rows[0]->toggle()->click();
    // The click saves once and turns the other twin off at once, because both share the title CPU.
    EXPECT_EQ(store.saves.size(), 1u);
    EXPECT_FALSE(rows[1]->isOn());
    // The second save arrives only once queued events run.
    QCoreApplication::processEvents();
    EXPECT_EQ(store.saves.size(), 2u);
    EXPECT_EQ(sheet.switchRows()[0], first); // the row is kept
    // 6 - 2 = 4.
    EXPECT_EQ(sheet.countLabel()->text(), "4 of 5 max");

    // Hide All saves the cards that show something, then each row that was on saves once more.
    store.saves.clear();
    // The four cards other than quiet save at once.
    sheet.hideAllButton()->click();
    EXPECT_EQ(store.saves.size(), 4u); // all but quiet, which was off and suppressed already
    QCoreApplication::processEvents();
    EXPECT_EQ(store.saves.size(), 4u + 4u); // simple's, ex's and third's two rows follow; the twins were off
    EXPECT_EQ(sheet.countLabel()->text(), "0 of 5 max");
    // With nothing on, Hide All disables itself and every row is off.
    EXPECT_FALSE(sheet.hideAllButton()->isEnabled());
    for (MenuBarManagerView::Row *row : sheet.switchRows())
        EXPECT_FALSE(row->isOn());
    sheet.grab().save(test::artefact("menu-bar-items-sheet.png"));
    // The values show in the tray; the sheet says so, in its empty note too.
    EXPECT_EQ(sheet.windowTitle(), "Tray Items");
    // The sheet is titled Tray Items, and foreignDesktopWords must find nothing among its visible
    // texts.
    EXPECT_EQ(test::foreignDesktopWords(test::visibleTexts(sheet)), QStringList());
}

TEST(MenuBarManagerView, LongNamesAndValuesAreCutAndEverySwitchStaysInView)
{
    CountingStore store;
    // The value becomes 400 w characters and the second card's name 200 N characters, so both must
    // be cut.
    CardData longValue = barItem("a", "Release notes", false);
    longValue.setValue(CardValue::text(std::string(400, 'w')));
    store.states = { structuredCard("Short", { barItem("s", "CPU", false), longValue }),
                     card(std::string(200, 'N'), CardFetchResult::simple("1")) };
    MenuBarManagerView sheet(store.services());
    store.sheet = &sheet;
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    sheet.grab().save(test::artefact("menu-bar-items-sheet-long.png"));
    const auto rows = sheet.switchRows();
    // Three rows: CPU, Release notes and the simple card.
    ASSERT_EQ(rows.size(), 3u);
    for (MenuBarManagerView::Row *row : rows) {
        SCOPED_TRACE(row->model().label);
        // The switch lies inside the sheet, and a click where it shows reaches it.
        const QPoint centre = row->toggle()->mapTo(&sheet, row->toggle()->rect().center());
        // Each switch's centre must lie inside the sheet and at least 8 pixels short of its right
        // edge.
        EXPECT_TRUE(sheet.rect().adjusted(0, 0, -8, 0).contains(centre)) << centre.x() << "," << centre.y();
        QWidget *hit = sheet.childAt(centre);
        // childAt must return the toggle itself, so no other widget covers the switch where it
        // shows.
        ASSERT_EQ(hit, row->toggle());
        const bool was = row->isOn();
        // A real mouse click at that point must flip the row.
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&sheet, centre));
        EXPECT_NE(row->isOn(), was);
    }
    // The long name and value end in an ellipsis within the row.
    int cut = 0;
    for (const ElidedLabel *label : sheet.findChildren<ElidedLabel *>())
        cut += label->shownText().endsWith(QChar(0x2026));
    // Exactly two labels end in an ellipsis: the long name and the long value.
    EXPECT_EQ(cut, 2);
}

TEST(MenuBarManagerView, EmptyStateHasRoom)
{
    CountingStore store;
    MenuBarManagerView sheet(store.services());
    EXPECT_FALSE(sheet.hideAllButton()->isEnabled());
    // An empty sheet is still at least as tall as its minimum size hint.
    EXPECT_GE(sheet.height(), sheet.minimumSizeHint().height());
}

TEST(NotchPanelView, ItemsOverflowAndEmptyState)
{
    NotchPanelView view(380);
    // No cards and no metrics show the empty state.
    view.setCards({}, {}, AgentTime {});
    EXPECT_TRUE(view.showsEmptyState());
    std::vector<CardData> seven;
    for (int i = 0; i < 7; ++i)
        seven.push_back(numberItem("n" + std::to_string(i), i));
    CardState pinned = structuredCard("Seven", seven);
    pinned.config.showInNotch = true;
    view.setCards({ pinned }, {}, AgentTime {});
    EXPECT_FALSE(view.showsEmptyState());
    NotchCardDetailView *detail = view.detail(pinned.id);
    ASSERT_TRUE(detail);
    // Seven items, of which the detail's model keeps four. The remaining three show as one "+3
    // more" label.
    EXPECT_EQ(detail->model().items.size(), 4u);
    bool overflow = false;
    for (const QLabel *label : detail->findChildren<QLabel *>())
        overflow |= label->text() == "+3 more";
    EXPECT_TRUE(overflow);
    EXPECT_GT(view.fittingHeight(), 100);
    view.grab().save(test::artefact("notch-panel.png"));
}

namespace {

// A fixed agent time. kThreeMinutesAgo is 180 seconds before it, on the system clock.
const AgentTime kNotchNow { std::chrono::seconds(1704067200) };
const std::chrono::system_clock::time_point kThreeMinutesAgo { std::chrono::seconds(1704067200 - 180) };

// Returns children of type W that are visible relative to root. These count even when root itself
// was never shown on screen.
template <typename W>
std::vector<W *> shown(const QWidget &root)
{
    std::vector<W *> out;
    for (W *w : root.findChildren<W *>())
        if (w->isVisibleTo(&root))
            out.push_back(w);
    return out;
}

QStringList labelTexts(const QWidget &root)
{
    QStringList out;
    for (const QLabel *l : shown<QLabel>(root))
        out << l->text();
    return out;
}

std::vector<std::string> symbols(const QWidget &root)
{
    std::vector<std::string> out;
    for (const SymbolView *v : shown<SymbolView>(root))
        out.push_back(v->symbol());
    return out;
}

// Returns the first visible label whose text matches exactly, or null.
QLabel *labelWith(const QWidget &root, const QString &text)
{
    for (QLabel *l : shown<QLabel>(root))
        if (l->text() == text)
            return l;
    return nullptr;
}

bool has(const std::vector<std::string> &list, const std::string &name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

} // namespace

// A card of five items shows four and "+1 more": all of it fits under the list's bound, so
// nothing scrolls and the last line shows whole above the panel's bottom.
TEST(NotchPanelView, FiveItemsShowWholeWithTheirOverflowLine)
{
    // Runs once with number items and once with text items, because both kinds must fit.
    for (const int kind : { 0, 1 }) {
        const char *name = kind == 0 ? "numbers" : "texts";
        SCOPED_TRACE(name);
        std::vector<CardData> five;
        for (int i = 0; i < 5; ++i)
            five.push_back(kind == 0 ? numberItem("n" + std::to_string(i), 1000 * i)
                                     : textItem("t" + std::to_string(i), "value " + std::to_string(i)));
        CardState pinned = structuredCard("Five", five);
        pinned.config.showInNotch = true;
        NotchPanelView view(380);
        view.setCards({ pinned }, {}, AgentTime {});
        // Sized to the fittingHeight the view reports, as the real panel would be.
        view.resize(380, view.fittingHeight());
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        QCoreApplication::processEvents();
        view.grab().save(test::artefact(QStringLiteral("notch-panel-five-%1.png").arg(QLatin1String(name))));
        // Five items give four rows and a "+1 more" line.
        QLabel *more = labelWith(view, QStringLiteral("+1 more"));
        ASSERT_NE(more, nullptr);
        const auto areas = view.findChildren<QScrollArea *>();
        ASSERT_EQ(areas.size(), 1);
        EXPECT_EQ(areas[0]->verticalScrollBar()->maximum(), 0) << "the list scrolls";
        // The overflow line's rect, in viewport coordinates, must lie wholly inside the viewport,
        // so it is not clipped at the bottom.
        const QRect inViewport(more->mapTo(areas[0]->viewport(), QPoint(0, 0)), more->size());
        EXPECT_TRUE(areas[0]->viewport()->rect().contains(inViewport))
            << inViewport.y() << "+" << inViewport.height() << " in " << areas[0]->viewport()->height();
        EXPECT_EQ(test::cutTexts(view), QStringList());
    }
}

// A value with no place to break (a URL, a hash, a token) stays inside the panel: the card is
// as wide as the panel, never widened past its right edge.
TEST(NotchPanelView, UnbrokenLongValuesStayWithinThePanel)
{
    // 240 x characters give no place to break, used as a name, a URL tail, an error text and an
    // item.
    const std::string unbroken(240, 'x');
    CardState simple = card(unbroken, CardFetchResult::simple("https://example.com/" + unbroken));
    CardState failed = card("Failed", CardFetchResult::error("Error:" + unbroken, CardErrorType::serverError));
    CardState items = structuredCard("Items", { textItem(unbroken, unbroken) });
    for (CardState *state : { &simple, &failed, &items })
        state->config.showInNotch = true;
    NotchPanelView view(380);
    view.setCards({ simple, failed, items }, {}, kNotchNow);
    view.resize(380, view.fittingHeight());
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();
    view.grab().save(test::artefact("notch-panel-unbroken.png"));
    const auto areas = view.findChildren<QScrollArea *>();
    ASSERT_EQ(areas.size(), 1);
    const int viewport = areas[0]->viewport()->width();
    // A horizontal scroll maximum of 0 means nothing was widened past the viewport.
    EXPECT_EQ(areas[0]->horizontalScrollBar()->maximum(), 0) << "the list scrolls sideways";
    for (const CardState *state : { &simple, &failed, &items }) {
        const NotchCardDetailView *detail = view.detail(state->id);
        ASSERT_TRUE(detail);
        const QRect box(detail->mapTo(areas[0]->viewport(), QPoint(0, 0)), detail->size());
        // Each card's right edge must stay within the viewport width, and each of its visible
        // children within the card.
        EXPECT_LE(box.right(), viewport) << state->config.name.substr(0, 10) << ": " << box.width() << " wide";
        for (const QWidget *child : shown<QWidget>(*detail)) {
            const QRect inDetail(child->mapTo(detail, QPoint(0, 0)), child->size());
            EXPECT_LE(inDetail.right(), detail->width()) << child->metaObject()->className();
        }
    }
}

TEST(NotchPanelView, AgentRowsAndALoadingHeaderDrawTheirSymbols)
{
    // A push source named ai-claude. The metrics map below is keyed claude, and the agent row
    // reads that session.
    CardState agentCard = card("Claude", {}, CardSource::push("ai-claude"));
    agentCard.config.showInNotch = true;
    CardState loading = card("Loading", CardFetchResult::simple("1"));
    loading.config.showInNotch = true;
    loading.isLoading = true;
    loading.lastUpdated = kThreeMinutesAgo;
    AgentMetrics session;
    // Last activity 400 seconds ago marks the agent idle. The session started five minutes ago
    // with 12 messages.
    session.lastActivityTime = kNotchNow - std::chrono::seconds(400); // idle
    session.currentSessionStartTime = kNotchNow - std::chrono::minutes(5);
    session.currentSessionMessageCount = 12;
    // 1.5 and 1200 should show as $1.50 and 1.2K.
    session.todayUsage.totalCost = 1.5;
    session.todayUsage.inputTokens = 1200;

    NotchPanelView view(380);
    view.setCards({ agentCard, loading }, { { "claude", session } }, kNotchNow);
    view.resize(380, view.fittingHeight());
    view.grab().save(test::artefact("notch-panel-agent.png"));
    const NotchCardDetailView *agent = view.detail(agentCard.id);
    ASSERT_TRUE(agent);
    const QStringList texts = labelTexts(*agent);
    // Symbols, not text prefixes, mark the cost, the tokens and the session.
    for (const char *text : { "Idle", "$1.50", "1.2K", "12 msgs", "\u00B7 5m ago" })
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text << " in " << texts.join('|').toStdString();
    // No label may carry a "$ " or "# " prefix, since symbols mark those values.
    for (const QString &text : texts)
        EXPECT_FALSE(text.startsWith("$ ") || text.startsWith("# ")) << text.toStdString();
    const std::vector<std::string> marks = symbols(*agent);
    for (const char *name : { "circle.fill", "dollarsign.circle.fill", "number.circle.fill", "message" })
        EXPECT_TRUE(has(marks, name)) << name;
    for (const SymbolView *dot : shown<SymbolView>(*agent))
        if (dot->symbol() == "circle.fill") {
            // The status dot of an idle agent is gray.
            EXPECT_EQ(dot->color(), systemColor(SystemColor::gray)); // idle
        }
    // Tertiary text is white at 35% alpha, used for the session age and for the last activity.
    const QColor tertiary = withAlpha(Qt::white, 0.35);
    ASSERT_TRUE(labelWith(*agent, QString::fromUtf8("\u00B7 5m ago")));
    EXPECT_EQ(labelWith(*agent, QString::fromUtf8("\u00B7 5m ago"))->palette().color(QPalette::WindowText), tertiary);

    // Without a session the last activity shows, under a clock.
    session.currentSessionStartTime.reset();
    // Without a session start the message symbol gives way to a clock, and a label starting with
    // Last: in tertiary colour appears.
    view.setCards({ agentCard, loading }, { { "claude", session } }, kNotchNow);
    EXPECT_TRUE(has(symbols(*view.detail(agentCard.id)), "clock"));
    EXPECT_FALSE(has(symbols(*view.detail(agentCard.id)), "message"));
    const QLabel *last = nullptr;
    for (const QLabel *l : shown<QLabel>(*view.detail(agentCard.id)))
        if (l->text().startsWith(QStringLiteral("Last: ")))
            last = l;
    ASSERT_TRUE(last) << labelTexts(*view.detail(agentCard.id)).join('|').toStdString();
    EXPECT_EQ(last->palette().color(QPalette::WindowText), tertiary);

    // A loading card spins a 14-point indicator where its age would be.
    const NotchCardDetailView *busy = view.detail(loading.id);
    // The loading card shows exactly one 14 by 14 spinner, no ellipsis text, and only its name and
    // value as labels.
    ASSERT_TRUE(busy);
    const std::vector<ActivityIndicator *> spinners = shown<ActivityIndicator>(*busy);
    ASSERT_EQ(spinners.size(), 1u);
    EXPECT_EQ(spinners[0]->minimumSize(), QSize(14, 14));
    EXPECT_EQ(spinners[0]->maximumSize(), QSize(14, 14));
    EXPECT_FALSE(labelTexts(*busy).contains(QStringLiteral("\u2026")));
    EXPECT_EQ(labelTexts(*busy), QStringList { "Loading" } + QStringList { "1" });
}

TEST(NotchPanelView, EveryTextIsLightOnTheBlackPanelInEitherTheme)
{
    const test::ScopedApplicationPalette palette;
    CardState items = structuredCard("Items", { numberItem("n", 4), textItem("t", "words"), item("l", CardValueType::list),
                                                item("g", CardValueType::gauge) });
    items.config.showInNotch = true;
    CardState simple = card("Simple", CardFetchResult::simple("A value"));
    simple.config.showInNotch = true;
    simple.lastUpdated = kThreeMinutesAgo;
    // Both application palettes are tried: the panel must paint in the dark scheme either way.
    for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
        SCOPED_TRACE(scheme == ColorScheme::light ? "light" : "dark");
        // Setting the application palette before building the view makes the view start from that
        // scheme.
        QApplication::setPalette(paletteFor(scheme));
        NotchPanelView view(380);
        view.setCards({ items, simple }, {}, kNotchNow);
        view.resize(380, view.fittingHeight());
        const QImage image = view.grab().toImage();
        image.save(test::artefact(scheme == ColorScheme::light ? "notch-panel-light.png" : "notch-panel-dark.png"));
        // Every widget in the panel paints in the dark scheme, so item views pick light text.
        for (const QWidget *w : view.findChildren<QWidget *>())
            EXPECT_EQ(effectiveColorScheme(*w), ColorScheme::dark) << w->metaObject()->className();
        for (const QLabel *l : shown<QLabel>(view))
            EXPECT_GE(l->palette().color(QPalette::WindowText).lightness(), 150) << l->text().toStdString();
        // The simple card's value, as drawn: light pixels and no dark ones on the black.
        QLabel *value = labelWith(view, QStringLiteral("A value"));
        // The simple card's value is grabbed on its own and checked for a pixel near white.
        ASSERT_TRUE(value);
        const QImage text = value->grab().toImage();
        EXPECT_TRUE(test::hasPixelNear(text, Qt::white, 40));
    }
}

TEST(SurfaceSymbols, EveryFixedNameIsDrawn)
{
    const char *names[] = { "arrow.down.to.line",
                            "doc.text.magnifyingglass",
                            "arrow.triangle.2.circlepath",
                            "exclamationmark.triangle.fill",
                            "arrow.clockwise",
                            "brain",
                            "globe",
                            "doc",
                            "terminal",
                            "arrow.down.circle",
                            "pin.slash",
                            "message",
                            "clock",
                            "circle.fill",
                            "circle",
                            "dollarsign.circle",
                            "menubar.dock.rectangle" };
    // Each symbol gets a 32-pixel box, inset 4, in its own 40-pixel cell on a white sheet.
    QImage sheet(16 * 40, 40, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    int x = 0;
    for (const char *name : names) {
        // Each name must be in the catalog and is then painted in black.
        EXPECT_TRUE(SymbolCatalog::contains(name)) << name;
        SymbolCatalog::paint(painter, QRectF(x + 4, 4, 32, 32), name, Qt::black);
        x += 40;
    }
    painter.end();
    sheet.save(test::artefact("surface-symbols.png"));
}

TEST(NotchCollapsedView, ChipsSitBesideTheNotchInTheirColours)
{
    // A notch 180 wide in a 236-wide strip leaves (236 - 180) / 2 = 28 pixels on each side for
    // chips.
    NotchCollapsedView strip(180);
    strip.resize(236, 32);
    // The first two chips use a system colour or none. The third gives its colours as the names
    // red and blue.
    strip.setChips({ NotchChip { "Active", "circle.fill", SystemColor::green, {}, {} },
                     NotchChip { "$1.50", "dollarsign.circle", {}, {}, {} },
                     NotchChip { "42", {}, {}, "red", "blue" } });
    const QImage image = strip.grab().toImage();
    image.save(test::artefact("notch-strip.png"));
    // Left of the notch the green activity chip, right of it the red one; the notch itself is black.
    const QImage left = image.copy(0, 0, 28, 32);
    const QImage right = image.copy(236 - 28, 0, 28, 32);
    // The notch sample runs from 40 to 196, 12 pixels inside the notch's edges at 28 and 208, so
    // that no chip edge falls into it.
    const QImage notch = image.copy(40, 0, 156, 32);
    EXPECT_TRUE(test::hasPixelNear(left, systemColor(SystemColor::green).dark, 40));
    EXPECT_TRUE(test::hasPixelNear(right, systemColor(SystemColor::red).dark, 40));
    EXPECT_FALSE(test::hasPixelNear(notch, systemColor(SystemColor::red).dark, 40));
}

// Without a compositor the notch's windows take their shape: the rounded bottom corners are
// outside it, everything the black shape covers is inside.
TEST(NotchMask, CoversTheBlackShapeAndLeavesTheRoundedCornersOut)
{
    // Points on the 380 by 217 panel and the 236 by 32 strip. Each one lies on or just off the
    // curve of the bottom corners, at the given radius.
    const struct
    {
        const char *name;
        QSize size;
        qreal radius;
        QPoint point;
        bool inside;
    } cases[] = {
        { "panel top left", { 380, 217 }, NotchPanelView::kBottomRadius, { 0, 0 }, true },
        { "panel top right", { 380, 217 }, NotchPanelView::kBottomRadius, { 379, 0 }, true },
        { "panel bottom middle", { 380, 217 }, NotchPanelView::kBottomRadius, { 190, 216 }, true },
        { "panel left edge above the curve", { 380, 217 }, NotchPanelView::kBottomRadius, { 0, 195 }, true },
        { "panel inside the curve", { 380, 217 }, NotchPanelView::kBottomRadius, { 10, 205 }, true },
        { "panel bottom left corner", { 380, 217 }, NotchPanelView::kBottomRadius, { 0, 216 }, false },
        { "panel bottom right corner", { 380, 217 }, NotchPanelView::kBottomRadius, { 379, 216 }, false },
        { "panel outside the left curve", { 380, 217 }, NotchPanelView::kBottomRadius, { 2, 213 }, false },
        { "panel outside the right curve", { 380, 217 }, NotchPanelView::kBottomRadius, { 377, 213 }, false },
        { "panel below it", { 380, 217 }, NotchPanelView::kBottomRadius, { 190, 217 }, false },
        { "strip top left", { 236, 32 }, NotchCollapsedView::kBottomRadius, { 0, 0 }, true },
        { "strip bottom middle", { 236, 32 }, NotchCollapsedView::kBottomRadius, { 118, 31 }, true },
        { "strip bottom left corner", { 236, 32 }, NotchCollapsedView::kBottomRadius, { 0, 31 }, false },
        { "strip bottom right corner", { 236, 32 }, NotchCollapsedView::kBottomRadius, { 235, 31 }, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QRegion mask = notchMask(c.size, c.radius);
        // The bounding box is always the full size, so only the rounded bottom corners are cut
        // away.
        EXPECT_EQ(mask.boundingRect(), QRect(QPoint(0, 0), c.size));
        EXPECT_EQ(mask.contains(c.point), c.inside);
    }
}

// The windows take that shape only where no compositor shows their transparent corners, and
// keep it through a resize; with a compositor they stay whole and translucent.
TEST(QtNotchPanelHost, WindowsTakeTheNotchShapeOnlyWithoutACompositor)
{
    std::vector<CardState> states;
    std::map<std::string, AgentMetrics> metrics;
    bool composited = false;
    // compositingActive reads the local flag, so the test can switch compositing between showings.
    QtNotchPanelHost host({ .cardStates = [&]() -> const std::vector<CardState> & { return states; },
                            .agentMetrics = [&]() -> const std::map<std::string, AgentMetrics> & { return metrics; },
                            .now = [] { return AgentTime {}; },
                            .items = {},
                            .compositingActive = [&] { return composited; } });
    // Uses kVirtualNotchWidth when creating the panels.
    host.createPanels(kVirtualNotchWidth);
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    // Converts a rect 100 pixels right of the primary screen's top-left corner into the PanelRect
    // the host takes.
    const auto frame = [&](double width, double height) {
        return fromQtGeometry(QRect(primary.left() + 100, primary.top(), int(width), int(height)), primary);
    };
    host.showStrip(frame(236, 32));
    host.showContent(frame(380, 217));
    // Without compositing, both windows carry the mask of their own size and radius.
    EXPECT_EQ(host.stripWindow()->mask(), notchMask({ 236, 32 }, NotchCollapsedView::kBottomRadius));
    EXPECT_EQ(host.contentWindow()->mask(), notchMask({ 380, 217 }, NotchPanelView::kBottomRadius));
    // The panel grows with its cards.
    host.contentWindow()->resize(380, 300);
    // After a resize the mask may be updated only once events run, so the test waits for the 380
    // by 300 mask.
    EXPECT_TRUE(test::waitUntil([&] {
        return host.contentWindow()->mask() == notchMask({ 380, 300 }, NotchPanelView::kBottomRadius);
    }));

    // A compositor started since: the next showing is translucent again.
    composited = true;
    // Hiding and showing again, now with compositing on, must leave the content window with no
    // mask.
    host.hideContent();
    host.showContent(frame(380, 217));
    EXPECT_TRUE(host.contentWindow()->mask().isEmpty());
    host.destroyPanels();
}

// The desktop panels the same way: without a compositor a panel's mask is its rounded outline,
// painted opaque up to it, and follows a resize; with one it is whole and translucent.
TEST(DesktopPanelWindow, TakesItsRoundedShapeOnlyWithoutACompositor)
{
    const struct
    {
        const char *name;
        QPoint point;
        bool inside;
    } cases[] = {
        { "top left corner", { 0, 0 }, false },
        { "top right corner", { 299, 0 }, false },
        { "bottom left corner", { 0, 199 }, false },
        { "bottom right corner", { 299, 199 }, false },
        { "outside the curve", { 3, 3 }, false },
        { "inside the curve", { 6, 6 }, true },
        { "top edge", { 150, 0 }, true },
        { "left edge", { 0, 100 }, true },
        { "bottom edge", { 150, 199 }, true },
        { "right edge", { 299, 100 }, true },
    };
    // A 300 by 200 panel mask: its corner pixels and (3, 3) lie outside the rounded outline, while
    // (6, 6) and every edge midpoint lie inside.
    const QRegion mask = panelMask({ 300, 200 });
    EXPECT_EQ(mask.boundingRect(), QRect(0, 0, 300, 200));
    for (const auto &c : cases)
        EXPECT_EQ(mask.contains(c.point), c.inside) << c.name;

    std::vector<CardState> states { card("Shaped") };
    FakeUserDefaults defaults;
    FakeScheduler scheduler;
    bool composited = false;
    // The fourth argument reports compositing from the local flag.
    QtDesktopPanelHost host({}, {}, {}, [&] { return composited; });
    DesktopWidgetManager manager(
        { host, defaults, scheduler, [&]() -> const std::vector<CardState> & { return states; }, {} });
    host.setManager(&manager);
    manager.showPanel(states[0].id);
    ASSERT_EQ(host.windows().size(), 1u);
    DesktopPanelWindow *panel = host.windows()[0];
    // Without compositing the new panel is shaped, and its mask matches its current size.
    EXPECT_TRUE(panel->isShaped());
    EXPECT_EQ(panel->mask(), panelMask(panel->size()));
    // Opaque just inside the mask's edge, where the translucent fill would leave a dark fringe.
    const QImage shaped = panel->grab().toImage();
    // The edge midpoints must be fully opaque when the panel is grabbed.
    EXPECT_EQ(qAlpha(shaped.pixel(panel->width() / 2, 0)), 255);
    EXPECT_EQ(qAlpha(shaped.pixel(0, panel->height() / 2)), 255);

    // The large size is 400 by 350, and the mask must follow it once events run.
    manager.resizePanel(states[0].id, DesktopWidgetSize::large);
    EXPECT_TRUE(test::waitUntil([&] { return panel->mask() == panelMask({ 400, 350 }); }))
        << panel->width() << "x" << panel->height();

    // A compositor started since: the next showing is whole and translucent again.
    composited = true;
    // With compositing on, showing again drops the shape and the mask, and a pixel near the left
    // edge is no longer opaque.
    panel->hide();
    panel->showWithoutActivating();
    EXPECT_FALSE(panel->isShaped());
    EXPECT_TRUE(panel->mask().isEmpty());
    EXPECT_LT(qAlpha(panel->grab().toImage().pixel(2, panel->height() / 2)), 255);
}
