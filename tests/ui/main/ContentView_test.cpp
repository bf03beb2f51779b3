/*
 * Widget tests that drive a real ContentView built on the card-manager fixture. SetUp wires the
 * card manager, a settings manager on fake platform services, and pull callbacks that only count
 * refresh-all calls and record refreshed card ids. The view then shows at 450 by 700. Card-store
 * changes reach the list on later event-loop turns, so tests call settle() before they read rows,
 * tiles or hover. The tests check the list through clicks, key events, direct drops and pixel
 * checks on grabbed images, and save screenshots as artefacts.
 */
#include "ui/main/ContentView.h"

#include "ui/style/CardColors.h"
#include "ui/style/ThemeManager.h"
#include "engine/CardManagerFixture.h"
#include "engine/SettingsManager.h"
#include "fakes/FakeSessionValidator.h"
#include "platform/AppNotificationCenter.h"
#include "fakes/FakeUpdateChecker.h"
#include "support/Artefacts.h"
#include "support/EventLoop.h"
#include "support/GuiStateCheck.h"
#include "ui/main/CardDragPreview.h"
#include "ui/main/CardView.h"
#include "ui/widgets/DisplayText.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/ModernIconButton.h"
#include "ui/widgets/WrappingLabel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

namespace quillpane {
namespace {

using test::artefact;

CardData textItem(const std::string &title, const std::string &value)
{
    CardData d;
    d.id = title;
    d.title = title;
    d.setValue(CardValue::text(value));
    return d;
}

class ContentViewTest : public CardManagerFixture
{
protected:
    // The settings manager and the view take the fields' fakes and managers as services. The view
    // is declared after them, so it is destroyed first, while everything it uses still exists.
    void SetUp() override
    {
        cards = makeManager();
        settings = std::make_unique<SettingsManager>(
            SettingsManager::Services { defaults, secrets, loginItem, shortcuts, dock, notch, validator });
        // These callbacks only record what they are asked, so the tests can tell whether buttons
        // and notifications reach the pull engine without any fetch taking place.
        ContentView::PullActions pull;
        pull.refreshAll = [this] {
            ++refreshAlls;
        };
        pull.refreshCard = [this](const Uuid &id) {
            refreshed.push_back(id);
        };
        view = std::make_unique<ContentView>(
            ContentView::Services { *cards, *settings, updater, center, pull, {} });
        // The view is shown here because a hidden list builds no tiles, as the tests near the end
        // check.
        view->resize(450, 700);
        view->show();
    }

    // Defaults to an unhidden push card. It returns the config so the test can look up its id
    // afterwards.
    CardConfig addCard(const std::string &name, CardSource source = CardSource::push("p"),
                       bool hidden = false)
    {
        CardConfig c = makeCard(name, std::move(source));
        c.hidden = hidden;
        add(*cards, c);
        return c;
    }

    // The list follows the card store once per frame: serve the event loop until it has caught
    // up, then let what that posted (tiles placed, the hover following the pointer) run.
    void settle()
    {
        test::settle();
        EXPECT_TRUE(test::waitUntil([this] { return view->isCaughtUp(); }));
        test::settle();
    }

    // Reads the view's current rows in order and names them through the card store; every listed
    // id must still have a config.
    std::vector<std::string> rowNames() const
    {
        std::vector<std::string> out;
        for (const Uuid &id : view->rowOrder())
            out.push_back(cards->config(id)->name);
        return out;
    }

    // Finds the action's index in the tile model's toolbar and returns the button widget at the
    // same index. It returns null when the tile has no such action, and the card must already have
    // a built tile.
    QAbstractButton *toolbarButton(const Uuid &id, TileAction action) const
    {
        CardView *tile = view->cardView(id);
        const auto &toolbar = tile->model().toolbar;
        for (std::size_t i = 0; i < toolbar.size(); ++i) {
            if (toolbar[i].action == action)
                return tile->toolbarButtons().value(static_cast<int>(i));
        }
        return nullptr;
    }

    // The event is sent straight to the card list. Whether it was accepted shows if the view
    // handled the key or passed it on.
    bool press(int key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(view->cardList(), &event);
        return event.isAccepted();
    }

    // Drops only the text payload through handleDrop, with no real drag, so the parse-and-move
    // path can be checked on any platform.
    bool drop(const std::string &text, const Uuid &target)
    {
        QMimeData data;
        data.setText(QString::fromStdString(text));
        return view->handleDrop(data, target);
    }

    FakeLoginItem loginItem;
    FakeGlobalShortcuts shortcuts;
    FakeDockPolicy dock;
    FakeNotchPanel notch;
    FakeSessionValidator validator;
    FakeUpdateChecker updater;
    AppNotificationCenter center;
    std::unique_ptr<CardManager> cards;
    std::unique_ptr<SettingsManager> settings;
    std::unique_ptr<ContentView> view;
    int refreshAlls = 0;
    std::vector<Uuid> refreshed;
};

TEST_F(ContentViewTest, EmptyStateThenListWithHeader)
{
    // Before any card exists, only the welcome shows.
    EXPECT_FALSE(view->emptyState()->isHidden());
    EXPECT_TRUE(view->cardList()->isHidden());

    const CardConfig a = addCard("a");
    settle();
    EXPECT_TRUE(view->emptyState()->isHidden());
    EXPECT_FALSE(view->cardList()->isHidden());
    EXPECT_EQ(rowNames(), (std::vector<std::string> { "a" }));
    // The add sheet comes later; without an opener the menu-bar sheet's button is disabled too.
    EXPECT_FALSE(view->addButton()->isEnabled());
    EXPECT_FALSE(view->menuBarButton()->isEnabled());
    EXPECT_EQ(view->menuBarButton()->toolTip(), "Manage tray items");
    // There are no hidden cards, so the toggle is hidden.
    EXPECT_TRUE(view->hiddenToggleButton()->isHidden());

    // Only agent cards: the list shows with its header and no rows.
    cards->deleteCard(a);
    // The "ai-" push source makes this an agent card: it gets no row, but the list still replaces
    // the welcome.
    addCard("claude", CardSource::push("ai-claude"));
    settle();
    EXPECT_TRUE(view->emptyState()->isHidden());
    EXPECT_TRUE(rowNames().empty());
}

TEST_F(ContentViewTest, MenuBarItemsButtonOpensTheSheetOverTheWindow)
{
    std::vector<QWidget *> opened;
    ContentView::Services services { *cards, *settings, updater, center, {}, {} };
    // Only the opener is supplied; the click must pass it the view's top-level window.
    services.openMenuBarItems = [&](QWidget *window) { opened.push_back(window); };
    ContentView withSheet(services);
    ASSERT_TRUE(withSheet.menuBarButton()->isEnabled());
    withSheet.menuBarButton()->click();
    EXPECT_EQ(opened, std::vector<QWidget *> { withSheet.window() });
}

TEST_F(ContentViewTest, PushTilesShowTheCloudButtonFromSignInToSignOut)
{
    const CardConfig push = addCard("pushed");
    view->show();
    settle();
    CardView *tile = view->cardView(push.id);
    ASSERT_TRUE(tile);
    // isVisibleTo checks against the tile, so the answer does not depend on whether the window is
    // on screen.
    EXPECT_FALSE(tile->cloudButton()->isVisibleTo(tile)) << "signed out";
    settings->saveAPIToken(std::string("token"));
    settle();
    // Signing in alone brings the button up on an existing tile, with no card update to prompt a
    // rebuild.
    EXPECT_TRUE(tile->cloudButton()->isVisibleTo(tile)) << "signed in, no card change needed";
    settings->clearSession();
    settle();
    EXPECT_FALSE(tile->cloudButton()->isVisibleTo(tile));
}

TEST_F(ContentViewTest, TheListScrollBarIsThinWithoutArrowsInTheAppearancesColours)
{
    // Twelve cards in a 500-pixel-tall view overflow the list, so its vertical bar appears.
    for (int i = 0; i < 12; ++i)
        addCard("card " + std::to_string(i));
    QPalette dark = view->palette();
    dark.setColor(QPalette::Window, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::WindowText, QColor(0xf2, 0xf2, 0xf2));
    dark.setColor(QPalette::Base, QColor(0x28, 0x28, 0x28));
    view->setPalette(dark);
    view->resize(450, 500);
    view->show();
    settle();
    QScrollBar *bar = view->findChild<QScrollArea *>("card-list")->verticalScrollBar();
    ASSERT_TRUE(test::waitUntil([&] { return bar->isVisible() && bar->maximum() > 0; }));
    EXPECT_LE(bar->width(), 10);

    // Grabs only the bar's area from the view. Rows lighter than the 0x1e window by more than 30
    // (lightness above 60) count as handle, and no pixel may reach 200, which would mean a white
    // thumb or track.
    const auto handleRows = [&] {
        // Rows where the handle is drawn: lighter than the dark window behind the bar.
        const QImage image = view->grab(QRect(bar->mapTo(view.get(), QPoint()), bar->size())).toImage();
        int first = -1, last = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                EXPECT_LT(c.lightness(), 200) << "no white thumb or track at " << x << "," << y;
                if (c.lightness() > 0x1e + 30) {
                    if (first < 0)
                        first = y;
                    last = y;
                }
            }
        return std::pair { first, last };
    };
    // At the top the handle must start within 3 pixels of the bar's top, and at the end reach
    // within 4 pixels of its bottom. Arrow buttons would take that space.
    bar->setValue(bar->minimum());
    settle();
    const auto [top, unusedBottom] = handleRows();
    bar->setValue(bar->maximum());
    settle();
    const auto [unusedTop, bottom] = handleRows();
    // No arrow buttons: the handle runs from the bar's top to its bottom.
    EXPECT_GE(top, 0);
    EXPECT_LE(top, 3);
    EXPECT_GE(bottom, bar->height() - 4);
    (void)unusedBottom;
    (void)unusedTop;
    EXPECT_TRUE(view->grab().save(test::artefact("content_view_dark_scroll_bar.png")));
}

TEST_F(ContentViewTest, UpdatesTilesInPlaceAndDropsGoneOnes)
{
    const CardConfig a = addCard("a");
    const CardConfig b = addCard("b");
    settle();
    CardView *tileA = view->cardView(a.id);
    CardView *tileB = view->cardView(b.id);
    ASSERT_TRUE(tileA && tileB);

    // Each update is stamped one second later. After three updates the same tile objects remain
    // and show the last value, "2".
    for (int i = 0; i < 3; ++i) {
        clock.advance(std::chrono::seconds(1));
        cards->updateState(a.id, CardFetchResult::structured({ textItem("cpu", std::to_string(i)) }, 1));
    }
    settle();
    EXPECT_EQ(view->cardView(a.id), tileA);
    EXPECT_EQ(view->cardView(b.id), tileB);
    const auto *shown = tileA->cardState().result.asStructured();
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown->items[0].value.getIf<CardValueType::text>(), "2");

    // A row follows its tile's height when the card grows.
    view->show();
    settle();
    const int before = view->cardRow(a.id)->height();
    clock.advance(std::chrono::seconds(1));
    cards->updateState(
        a.id,
        CardFetchResult::structured(
            { textItem("cpu", "1"), textItem("mem", "2"), textItem("disk", "3"), textItem("net", "4") }, 1));
    // Two settles are needed because the new state and the relayout land on separate turns.
    settle(); // the row takes the new state
    settle(); // and is laid out again
    CardView *grown = view->cardView(a.id);
    EXPECT_GT(view->cardRow(a.id)->height(), before);
    // The tile gets its full height for its width, so the row did not squeeze it.
    EXPECT_EQ(grown->height(), grown->heightForWidth(grown->width())); // not squeezed

    // Delete through the tile's own button, then the undo command brings it back.
    QAbstractButton *deleteButton = toolbarButton(b.id, TileAction::deleteCard);
    ASSERT_TRUE(deleteButton);
    deleteButton->click();
    settle();
    EXPECT_EQ(view->cardView(b.id), nullptr);
    EXPECT_EQ(rowNames(), (std::vector<std::string> { "a" }));
    // The undo notification puts "b" back after "a", and "a" keeps its original tile.
    center.post(undoDeleteNotification);
    settle();
    EXPECT_EQ(rowNames(), (std::vector<std::string> { "a", "b" }));
    EXPECT_EQ(view->cardView(a.id), tileA);

    // Refresh buttons reach the pull engine.
    addCard("pulled", CardSource::pull(PullMode::http));
    settle();
    // The pulled card was added last, so it is last in stored order.
    const Uuid pulled = cards->cardStates().back().id;
    QAbstractButton *refresh = toolbarButton(pulled, TileAction::refresh);
    ASSERT_TRUE(refresh);
    // One tile refresh reaches refreshCard for exactly this id, and the header button plus the
    // notification make two refresh-all calls.
    refresh->click();
    view->refreshButton()->click();
    center.post(refreshAllNotification);
    EXPECT_EQ(refreshed, std::vector<Uuid> { pulled });
    EXPECT_EQ(refreshAlls, 2);
}

TEST_F(ContentViewTest, DropPutsTheCardBeforeItsTarget)
{
    // The hidden card stays first in stored order, so the visible drops move positions 1 to 4.
    const CardConfig hidden = addCard("h", CardSource::push("h"), true);
    const CardConfig a = addCard("a"), b = addCard("b"), c = addCard("c"), d = addCard("d");
    settle();
    CardView *tileA = view->cardView(a.id);

    // Stored order is h,a,b,c,d. Dropping a on c places it just before c, which gives rows
    // b,a,c,d.
    EXPECT_TRUE(drop(a.id.toString(), c.id)); // first onto third: second
    settle();
    EXPECT_EQ(rowNames(), (std::vector<std::string> { "b", "a", "c", "d" }));
    EXPECT_EQ(view->cardView(a.id), tileA); // moved, not rebuilt
    EXPECT_TRUE(drop(d.id.toString(), a.id)); // fourth onto second: second
    settle();
    EXPECT_EQ(rowNames(), (std::vector<std::string> { "b", "d", "a", "c" }));
    // Dropping c on b, the first visible card, places it just before b. That lands at stored index
    // 1, after the hidden "h".
    EXPECT_TRUE(drop(c.id.toString(), b.id)); // last visible onto first visible, behind a hidden card
    settle();
    EXPECT_EQ(names(*cards), (std::vector<std::string> { "h", "c", "b", "d", "a" }));

    // Dropping a card on itself is accepted with no move; unparsable or unknown ids are refused.
    EXPECT_TRUE(drop(b.id.toString(), b.id)); // onto itself: nothing moves
    EXPECT_FALSE(drop("not a card", b.id));
    EXPECT_FALSE(drop(Uuid::random().toString(), b.id));
    settle();
    EXPECT_EQ(names(*cards), (std::vector<std::string> { "h", "c", "b", "d", "a" }));
    (void)hidden;
}

TEST_F(ContentViewTest, HideAndUnhideThroughTheTile)
{
    const CardConfig a = addCard("a");
    addCard("h", CardSource::push("h"), true);
    addCard("agent", CardSource::push("ai-x"), true);
    settle();
    EXPECT_FALSE(view->hiddenToggleButton()->isHidden());
    // The hidden agent card is not counted, so the tooltip says 1.
    EXPECT_EQ(view->hiddenToggleButton()->toolTip(), "Show hidden cards (1)");
    EXPECT_EQ(rowNames(), (std::vector<std::string> { "a" }));

    // Opening the section takes effect at once, with no settle, and hidden rows follow the visible
    // ones.
    view->hiddenToggleButton()->click();
    EXPECT_EQ(view->hiddenToggleButton()->toolTip(), "Hide hidden cards");
    EXPECT_EQ(rowNames(), (std::vector<std::string> { "a", "h" }));

    // Hiding the only visible card moves it into the open hidden section, dimmed and badged.
    QAbstractButton *hide = toolbarButton(a.id, TileAction::hide);
    ASSERT_TRUE(hide);
    CardView *tile = view->cardView(a.id);
    hide->click();
    settle();
    EXPECT_TRUE(cards->config(a.id)->hidden);
    EXPECT_EQ(rowNames(), (std::vector<std::string> { "a", "h" }));
    EXPECT_EQ(view->cardView(a.id), tile);
    EXPECT_NE(view->cardView(a.id)->parentWidget()->graphicsEffect(), nullptr);
    // The same button now unhides it.
    toolbarButton(a.id, TileAction::hide)->click();
    settle();
    EXPECT_FALSE(cards->config(a.id)->hidden);
    EXPECT_EQ(view->cardView(a.id)->parentWidget()->graphicsEffect(), nullptr);

    // The menu-bar toggle of a simple card flips its card-wide flag.
    cards->updateState(a.id, CardFetchResult::simple("42"));
    view->toggleMenuBar(a.id);
    EXPECT_TRUE(cards->config(a.id)->defaultMenuBar);
    view->toggleMenuBar(a.id);
    EXPECT_FALSE(cards->config(a.id)->defaultMenuBar);
    EXPECT_TRUE(cards->config(a.id)->menuBarSuppressed);
}

TEST_F(ContentViewTest, TheHeaderAddButtonDrawsAPlusCutFromItsDisc)
{
    ContentView::Services services { *cards, *settings, updater, center, {}, {} };
    // This presenter closes at once, which only makes the add button enabled. syncRows and
    // processEvents stand in for settle on this second view.
    services.presentCardSheet = [](QWidget *, std::optional<CardConfig>, std::function<void()> closed) {
        closed();
    };
    ContentView list(services);
    list.resize(450, 400);
    addCard("a");
    list.show();
    list.syncRows();
    QCoreApplication::processEvents();
    QAbstractButton *add = list.addButton();
    ASSERT_TRUE(add->isEnabled());
    const QImage image = add->grab().toImage();
    image.save(test::artefact("header-add-button.png"));
    const QColor blue = resolvedColor(systemColor(SystemColor::blue), *add);
    // Each channel is allowed to differ from the resolved system blue by less than 40.
    const auto isBlue = [&](int x, int y) {
        const QColor c = image.pixelColor(x, y);
        return std::abs(c.red() - blue.red()) < 40 && std::abs(c.green() - blue.green()) < 40 &&
            std::abs(c.blue() - blue.blue()) < 40;
    };
    // A disc 12 pixels or more across, with the cross cut out of its middle.
    const int mid = image.height() / 2;
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (isBlue(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    // The blue pixels span 12 or more columns. The centre and the points 3 pixels up or left of it
    // are not blue, so the cross is cut out of the disc. A point 4 pixels up and left sits between
    // its arms and is blue.
    EXPECT_GE(right - left + 1, 12) << left << ".." << right;
    EXPECT_FALSE(isBlue(image.width() / 2, mid));
    EXPECT_FALSE(isBlue(image.width() / 2, mid - 3));
    EXPECT_FALSE(isBlue(image.width() / 2 - 3, mid));
    EXPECT_TRUE(isBlue(image.width() / 2 - 4, mid - 4));
}

TEST_F(ContentViewTest, OnlyTheTileUnderThePointerKeepsItsHoverWhenTheListShifts)
{
    const CardConfig a = addCard("a");
    const CardConfig b = addCard("b");
    addCard("c", CardSource::push("c"));
    settle();
    const auto hovered = [this] {
        std::vector<std::string> names;
        for (const Uuid &id : view->rowOrder())
            if (view->cardView(id) && view->cardView(id)->isHovering())
                names.push_back(cards->config(id)->name);
        return names;
    };
    const test::ScopedCursorPosition cursor;
    CardView *first = view->cardView(a.id);
    // The pointer is put over the first tile's centre and an enter event is sent, so the hover
    // starts from a real position.
    QCursor::setPos(first->mapToGlobal(first->rect().center()));
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QCoreApplication::sendEvent(first, &enter);
    EXPECT_EQ(hovered(), std::vector<std::string> { "a" });

    // The card under the pointer goes: the next one moves up under it.
    cards->deleteCard(a);
    settle();
    EXPECT_EQ(hovered(), std::vector<std::string> { "b" });
    // It comes back above the still pointer, pushing "b" down without a leave event.
    cards->undoDelete();
    settle();
    EXPECT_EQ(rowNames(), (std::vector<std::string> { "a", "b", "c" }));
    EXPECT_EQ(hovered(), std::vector<std::string> { "a" });

    // A tile entered takes the hover from any other.
    CardView *second = view->cardView(b.id);
    QCoreApplication::sendEvent(second, &enter);
    EXPECT_EQ(hovered(), std::vector<std::string> { "b" });
}

TEST_F(ContentViewTest, KeyboardSelectionIsDrawnAndDeleteActsOnShownCardsOnly)
{
    const CardConfig h = addCard("h", CardSource::push("h"), true);
    const CardConfig a = addCard("a");
    const CardConfig b = addCard("b");
    settle();

    // Delete with no selection is not accepted, so the key passes on.
    EXPECT_FALSE(press(Qt::Key_Delete)); // nothing selected: passed on
    // The first Down selects the first stored card, which is the hidden "h".
    EXPECT_TRUE(press(Qt::Key_Down)); // the first stored card, though it is hidden
    EXPECT_EQ(view->selectedCardId(), h.id);
    // Its section is closed, so Delete refuses it and the card stays.
    EXPECT_FALSE(press(Qt::Key_Delete)); // its row is not shown: not deleted
    EXPECT_TRUE(cards->config(h.id));
    // The three Downs go h to a, a to b, and then stay on b.
    EXPECT_TRUE(press(Qt::Key_Down));
    EXPECT_TRUE(press(Qt::Key_Down));
    EXPECT_TRUE(press(Qt::Key_Down)); // stays at the last
    EXPECT_EQ(view->selectedCardId(), b.id);
    EXPECT_TRUE(view->cardView(b.id)->isSelected());
    EXPECT_FALSE(view->cardView(a.id)->isSelected());
    EXPECT_TRUE(press(Qt::Key_Up));
    EXPECT_TRUE(view->cardView(a.id)->isSelected());

    // A click on a row selects its card; Delete removes it and clears the selection.
    QWidget *row = view->cardRow(b.id);
    // A left-button press on the row selects its card.
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(5, 5), row->mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(row, &click);
    EXPECT_EQ(view->selectedCardId(), b.id);
    EXPECT_TRUE(press(Qt::Key_Delete));
    EXPECT_EQ(cards->config(b.id), nullptr);
    EXPECT_EQ(view->selectedCardId(), std::nullopt);
    center.post(undoDeleteNotification);
    EXPECT_TRUE(cards->config(b.id));

    // Without a presenter there is no sheet to show.
    center.post(addCardNotification);
    EXPECT_FALSE(view->isShowingAddSheet());

    // With one, New Card presents the add sheet once at a time; closing it clears the flag.
    std::function<void()> closeSheet;
    int presented = 0;
    ContentView::Services services { *cards, *settings, updater, center, {}, {} };
    // The presenter is called with no card, meaning a new one, and keeps the close callback. A
    // second notification while the sheet is up presents nothing.
    services.presentCardSheet = [&](QWidget *, std::optional<CardConfig> card, std::function<void()> closed) {
        ++presented;
        EXPECT_FALSE(card);
        closeSheet = std::move(closed);
    };
    ContentView withSheet(services);
    center.post(addCardNotification);
    EXPECT_TRUE(withSheet.isShowingAddSheet());
    center.post(addCardNotification);
    EXPECT_EQ(presented, 1);
    closeSheet();
    EXPECT_FALSE(withSheet.isShowingAddSheet());
}

TEST_F(ContentViewTest, ARowWhoseCardGoesWhileItIsDraggedLastsUntilTheDragEnds)
{
    const CardConfig a = addCard("a");
    addCard("b");
    view->show();
    settle();
    // QPointer becomes null once the row widget is destroyed, so it shows whether the row outlived
    // its card.
    QPointer<QWidget> row = view->cardRow(a.id);
    ASSERT_TRUE(row);

    // Inside the drag's own event loop the card goes (its row leaves the list), then Escape
    // ends the drag.
    bool cardGone = false;
    bool goneDuringDrag = false;
    // This timer fires inside the drag's own event loop. It deletes the card, then 20 ms later
    // records whether the row left the list but still exists, and ends the drag with Escape sent
    // to the window.
    QTimer::singleShot(0, view.get(), [&] {
        cardGone = true;
        cards->deleteCard(a);
        QTimer::singleShot(20, view.get(), [&] {
            goneDuringDrag = view->cardRow(a.id) == nullptr && row;
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(view->window()->windowHandle(), &escape);
        });
    });
    const QPointF start(5, 5), end(60, 60);
    QMouseEvent pressEvent(QEvent::MouseButtonPress, start, row->mapToGlobal(start), Qt::LeftButton,
                           Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(row, &pressEvent);
    QMouseEvent moveEvent(QEvent::MouseMove, end, row->mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
    // The press and a move with the left button held start the drag; the send returns once it
    // ends.
    QApplication::sendEvent(row, &moveEvent); // runs the drag
    // If the timer never ran, this platform had no drag loop to test.
    if (!cardGone)
        GTEST_SKIP() << "this platform plugin runs no drag loop (run under xcb to check)";
    EXPECT_TRUE(goneDuringDrag);
    settle();
    // After the drag ends and the list settles, the row is destroyed and only "b" remains.
    EXPECT_FALSE(row);
    EXPECT_EQ(rowNames(), (std::vector<std::string> { "b" }));
}

TEST_F(ContentViewTest, ScreenshotOfEveryCardState)
{
    const CardConfig loading = addCard("Loading", CardSource::pull(PullMode::http));
    const CardConfig stale = addCard("Stale", CardSource::push("stale"));
    const CardConfig error = addCard("Error", CardSource::pull(PullMode::http));
    addCard("Awaiting", CardSource::push("awaiting"));
    const CardConfig simple = addCard("Simple", CardSource::push("simple"));
    const CardConfig structured = addCard("Structured", CardSource::push("structured"));
    addCard("Hidden", CardSource::push("hidden"), true);

    cards->setLoading(loading.id, true);
    cards->updateState(stale.id, CardFetchResult::structured({ textItem("Build", "passing") }, 1));
    // The two-hour jump before the offline error turns the earlier good result into the stale
    // state that is checked below.
    clock.advance(std::chrono::hours(2));
    cards->updateState(stale.id, CardFetchResult::error("Connection refused", CardErrorType::offline));
    cards->updateState(error.id, CardFetchResult::error("Server answered 500", CardErrorType::serverError));
    cards->updateState(simple.id, CardFetchResult::simple("All systems normal"));
    cards->updateState(
        structured.id,
        CardFetchResult::structured({ textItem("CPU", "42%"), textItem("Memory", "7.1 GB") }, 2));
    settle();
    // The hidden section is opened and the view made 1500 pixels tall, so every state is in one
    // screenshot.
    view->hiddenToggleButton()->click();
    view->resize(450, 1500);
    view->show();
    settle();

    EXPECT_TRUE(cards->state(stale.id)->isStale);
    EXPECT_TRUE(view->grab().save(artefact("content_view.png")));
    view->setPalette(paletteFor(ColorScheme::dark));
    settle();
    const QImage dark = view->grab().toImage();
    EXPECT_TRUE(dark.save(artefact("content_view_dark.png")));
    // Between the tiles the list shows the window colour of the appearance, not the palette's.
    EXPECT_EQ(dark.pixelColor(6, dark.height() / 2).rgb(),
              resolvedColor(systemColor(SystemColor::windowBackground), *view).rgb());

    CardDragPreview preview(*cards->state(structured.id));
    const QPixmap image = preview.pixmap();
    EXPECT_EQ(preview.nameLabel()->text(), "Structured");
    // The preview is built from the card state alone and is at least kWidth wide.
    EXPECT_GE(image.width(), CardDragPreview::kWidth);
    EXPECT_TRUE(image.save(artefact("card_drag_preview.png")));
}

// While the window is hidden, changes reach no tile; showing it brings every tile up to date
// before it is painted.
TEST_F(ContentViewTest, HiddenListUpdatesNoTileUntilShown)
{
    const CardConfig a = addCard("a");
    cards->updateState(a.id, CardFetchResult::structured({ textItem("cpu", "1") }, 1));
    settle();
    CardView *tile = view->cardView(a.id);
    ASSERT_TRUE(tile);
    const auto shownValue = [&] {
        return *view->cardView(a.id)->cardState().result.asStructured()->items[0].value.getIf<CardValueType::text>();
    };

    // Once the view is hidden, the new card and the four updates are only queued; the tile keeps
    // "1" and "b" gets none.
    view->hide();
    const CardConfig b = addCard("b");
    for (int i = 2; i <= 5; ++i)
        cards->updateState(a.id, CardFetchResult::structured({ textItem("cpu", std::to_string(i)) }, 1));
    settle();
    EXPECT_EQ(shownValue(), "1") << "a hidden list leaves its tiles alone";
    EXPECT_EQ(view->cardView(b.id), nullptr);

    // show() brings every tile up to date inside the call. "a" keeps its tile object and "b" gets
    // one.
    view->show();
    EXPECT_EQ(shownValue(), "5") << "brought up to date as it is shown, before any paint";
    EXPECT_EQ(view->cardView(a.id), tile);
    EXPECT_NE(view->cardView(b.id), nullptr);
}

// A list made while its window is hidden builds no tile until it is first shown.
TEST_F(ContentViewTest, TilesAreBuiltAtTheFirstShow)
{
    // The old view is dropped first, so the new one is built hidden over a store that already
    // holds a card.
    view.reset();
    const CardConfig a = addCard("a");
    view = std::make_unique<ContentView>(ContentView::Services { *cards, *settings, updater, center, {}, {} });
    settle();
    EXPECT_EQ(view->cardView(a.id), nullptr);
    view->show();
    EXPECT_NE(view->cardView(a.id), nullptr);
}

// A long list has every row at once, but builds tiles only for what is in view and one viewport
// height around it; scrolling (by hand or to a selected card) builds the rest as they come near.
TEST_F(ContentViewTest, LongListBuildsTilesOnlyNearWhatIsSeen)
{
    view.reset();
    std::vector<std::string> names;
    std::vector<Uuid> ids;
    // Card 0 is the only hidden one, so 59 rows are listed.
    for (int i = 0; i < 60; ++i) {
        names.push_back("card " + std::to_string(i));
        ids.push_back(addCard(names.back(), CardSource::push("p" + std::to_string(i)), i == 0).id);
    }
    view = std::make_unique<ContentView>(ContentView::Services { *cards, *settings, updater, center, {}, {} });
    view->resize(450, 700);
    view->show();
    std::vector<std::string> expected(names.begin() + 1, names.end());
    // Rows exist right after show, with no settle.
    EXPECT_EQ(rowNames(), expected) << "the hidden card stays out of the list";

    QWidget *viewport = view->cardList()->viewport();
    const auto builtTiles = [&] {
        std::size_t built = 0;
        for (const Uuid &id : view->rowOrder())
            built += view->cardView(id) != nullptr;
        return built;
    };
    // Every row the viewport shows holds its tile, laid out at the tile's own height.
    const auto expectViewFilled = [&](const std::string &where) {
        SCOPED_TRACE(where);
        int inView = 0;
        for (const Uuid &id : view->rowOrder()) {
            QWidget *row = view->cardRow(id);
            const QRect place(row->mapTo(viewport, QPoint()), row->size());
            if (!place.intersects(viewport->rect()))
                continue;
            ++inView;
            CardView *tile = view->cardView(id);
            ASSERT_TRUE(tile) << cards->config(id)->name;
            EXPECT_TRUE(tile->isVisible());
            EXPECT_EQ(tile->height(), tile->heightForWidth(tile->width()));
        }
        EXPECT_GT(inView, 1);
    };
    expectViewFilled("at once");
    for (int turn = 0; turn < 10; ++turn)
        settle();
    expectViewFilled("settled");
    const std::size_t nearTop = builtTiles();
    // With the view at the top, fewer than 45 of the 59 rows have tiles.
    EXPECT_LT(nearTop, 45u) << "rows far below the view have no tile yet";
    CardView *firstTile = view->cardView(ids[1]);
    ASSERT_TRUE(firstTile);

    QScrollBar *bar = view->cardList()->verticalScrollBar();
    bar->setValue(bar->maximum());
    for (int turn = 0; turn < 10; ++turn)
        settle();
    expectViewFilled("scrolled to the end");
    EXPECT_NE(view->cardView(ids.back()), nullptr);
    // Scrolling to the end builds the last tile and keeps the first. Fewer than 59 are built, so
    // rows in the middle are still left without tiles.
    EXPECT_EQ(view->cardView(ids[1]), firstTile) << "a built tile is kept";
    EXPECT_LT(builtTiles(), 59u);

    // Back to the top, then the keyboard walks to a card far below: the list follows it, and
    // its tile is built already outlined.
    bar->setValue(0);
    settle();
    // With no selection, the first press selects ids[0], the hidden first stored card, and each
    // further press moves one card on. The 40th press lands on ids[39].
    for (int press = 0; press < 40; ++press)
        this->press(Qt::Key_Down);
    EXPECT_EQ(view->selectedCardId(), ids[39]);
    for (int turn = 0; turn < 10; ++turn)
        settle();
    ASSERT_NE(view->cardView(ids[39]), nullptr);
    EXPECT_TRUE(view->cardView(ids[39])->isSelected());
    EXPECT_FALSE(firstTile->isSelected());

    // The hidden section's rows come last, and a change of the account reaches built tiles only.
    view->hiddenToggleButton()->click();
    for (int turn = 0; turn < 10; ++turn)
        settle();
    // Opening the hidden section appends card 0 after every visible row.
    expected.push_back(names.front());
    EXPECT_EQ(rowNames(), expected);
    // The sign-in change reaches the tile built at the top.
    settings->saveAPIToken(std::string("token"));
    settle();
    EXPECT_TRUE(firstTile->cloudButton()->isVisibleTo(firstTile));
}

// Megabytes pushed into one value: the tile lays out only its beginning, the card keeps all.
TEST_F(ContentViewTest, HugeValueIsLaidOutOnlyAsFarAsItCanBeSeen)
{
    // As much as one card may keep, less room for the item's other fields.
    const std::size_t size = pushbounds::kMaxCardBytes - 1024;
    std::string words;
    words.reserve(size);
    while (words.size() < size)
        words += "lorem ipsum dolor sit amet\n";
    // One value is a single run of 'x' with no spaces; the other is short lines repeated up to the
    // same size.
    const std::vector<std::pair<std::string, std::string>> values { { "no spaces", std::string(size, 'x') },
                                                                    { "words and lines", words } };
    const CardConfig simple = addCard("simple", CardSource::push("simple"));
    const CardConfig item = addCard("item", CardSource::push("item"));
    for (const auto &[name, value] : values) {
        SCOPED_TRACE(name);
        cards->updateState(simple.id, CardFetchResult::simple(value));
        cards->updateState(item.id, CardFetchResult::structured({ textItem("log", value) }, 1));
        settle();
        view->grab(); // lays out and paints every tile
        // The card store keeps the value at full size, whatever the tile shows.
        EXPECT_EQ(cards->state(simple.id)->result.asSimple()->text.size(), value.size()) << "the value stays whole";

        for (const Uuid &id : { simple.id, item.id }) {
            CardView *tile = view->cardView(id);
            ASSERT_TRUE(tile);
            // Wrapping labels are measured by the text they show; other labels, apart from elided
            // ones, by their text. Text edits are limited in both characters and lines, and the
            // tile must stay under 20000 pixels tall.
            for (const WrappingLabel *label : tile->findChildren<WrappingLabel *>())
                EXPECT_LE(label->shownText().size(), DisplayText::kMaxCharacters + 1);
            for (const QLabel *label : tile->findChildren<QLabel *>()) {
                if (!dynamic_cast<const WrappingLabel *>(label) && !dynamic_cast<const ElidedLabel *>(label)) {
                    EXPECT_LE(label->text().size(), DisplayText::kMaxCharacters + 1);
                }
            }
            for (const QTextEdit *text : tile->findChildren<QTextEdit *>()) {
                EXPECT_LE(text->document()->characterCount(), DisplayText::kMaxCharacters + 2);
                EXPECT_LE(text->document()->blockCount(), DisplayText::kMaxLines);
            }
            EXPECT_LT(tile->height(), 20000);
        }
    }
}

} // namespace
} // namespace quillpane
