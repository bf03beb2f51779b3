// The item views that reach outside, shown offscreen: what they paint, what a click or a key
// reaches, what a push keeps.

#include "ui/items/AvatarGroupCardItemView.h"
#include "ui/items/CapsuleBadge.h"
#include "ui/items/ChecklistCardItemView.h"
#include "ui/items/CodeCardItemView.h"
#include "ui/items/CompactItemViews.h"
#include "ui/items/GaugeCardItemView.h"
#include "ui/items/ImageCardItemView.h"
#include "ui/items/ImageLoader.h"
#include "ui/items/ItemEmptyState.h"
#include "ui/items/ItemHeaderRow.h"
#include "ui/items/LinkCardItemView.h"
#include "ui/items/ListCardItemView.h"
#include "ui/items/LogCardItemView.h"
#include "ui/items/MapCardItemView.h"
#include "ui/items/MenuCardItemView.h"
#include "ui/items/MessageCardItemView.h"
#include "ui/items/MetricDeltaCardItemView.h"
#include "ui/items/MoreLine.h"
#include "ui/items/PipelineCardItemView.h"
#include "ui/items/QRCodeCardItemView.h"
#include "ui/items/RoundedBox.h"
#include "ui/items/StagesCardItemView.h"
#include "ui/items/StatusGroupCardItemView.h"
#include "ui/items/TableCardItemView.h"
#include "ui/items/TimerCardItemView.h"
#include "ui/main/CardContentView.h"
#include "ui/widgets/CopyButton.h"
#include "ui/widgets/DialogConfirmer.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/LinkQuestion.h"
#include "ui/widgets/SymbolView.h"

#include "fakes/FakeClipboard.h"
#include "fakes/FakeConfirmer.h"
#include "fakes/FakeScheduler.h"
#include "fakes/FakeUrlOpener.h"
#include "fakes/FixtureHTTPServer.h"
#include "platform/linux/DesktopUrlOpener.h"
#include "platform/linux/SystemClipboard.h"
#include "sources/SecureURLSession.h"
#include "support/Artefacts.h"
#include "support/EventLoop.h"
#include "support/GuiStateCheck.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace quillpane {
namespace {

using test::artefact;

// Parses the JSON text with nlohmann and builds a CardData from it; a malformed string makes
// Json::parse throw, which fails the calling test before any view sees the card.
CardData item(const std::string &json)
{
    return CardData::fromJson(Json::parse(json));
}

// A white window holding item views one under the other, at a tile's width.
struct Host
{
    // The top-level widget every added view ends up in; it owns them through Qt parenting and
    // deletes them when the Host goes out of scope.
    QWidget window;
    // Owned by window, since the layout is constructed with window as its parent.
    QVBoxLayout *column;

    // Black text on white, filled background and zero margins give pixel checks a known ground;
    // the fixed 900 height leaves room for several views at the given tile width.
    explicit Host(int width = 360)
        : column(new QVBoxLayout(&window))
    {
        window.setPalette(QPalette(Qt::black, Qt::white));
        window.setAutoFillBackground(true);
        column->setContentsMargins(0, 0, 0, 0);
        window.resize(width, 900);
    }
    // The layout reparents the view into window, so the caller gets back the same typed pointer
    // but no longer owns it.
    template<typename View> View *add(View *view)
    {
        column->addWidget(view);
        return view;
    }
    // The stretch keeps the views at their preferred heights at the top of the column, so every
    // add must come before show: a view added afterwards would sit below the stretch.
    void show()
    {
        column->addStretch();
        window.show();
        // Lets the layout, resizes and first paint run before the test reads geometry or pixels.
        QCoreApplication::processEvents();
    }
    // Renders the widget on its own into an image, so pixel colours are read from its own
    // coordinates and not the window's.
    QImage grab(QWidget *part) const { return part->grab().toImage(); }
};

// Takes what the desktop would have opened, for every scheme the views hand over.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Routes QDesktopServices::openUrl for each listed scheme to this object's open slot instead
    // of the desktop, so the tests see what would have opened.
    UrlCatcher()
    {
        for (const char *scheme : kSchemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    // Removes the handlers again so later tests do not reach a destroyed object; the catcher must
    // therefore outlive every click whose address it should record.
    ~UrlCatcher() override
    {
        for (const char *scheme : kSchemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    // Addresses in the order they were handed over; tests compare its size and entries with QUrl
    // equality.
    std::vector<QUrl> urls;

public slots:
    // Called by name through the "open" string given to setUrlHandler, which is why the class
    // needs Q_OBJECT and the moc include at the end of the file.
    void open(const QUrl &url) { urls.push_back(url); }

private:
    // Only these four schemes are caught; an address of any other scheme, such as ssh, is not
    // recorded here.
    static constexpr const char *kSchemes[] = { "http", "https", "file", "mailto" };
};

// Encodes a solid-colour image as PNG bytes, used both as an HTTP response body and,
// base64-encoded, inside data: addresses.
QByteArray png(QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    // The buffer writes straight into bytes, so the PNG is complete in bytes once save returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Rounds a floating rectangle's centre to the integer point QTest mouse functions take.
QPoint centreOf(const QRectF &rect)
{
    return rect.center().toPoint();
}

TEST(AvatarGroupView, TheFirstAvatarLiesOnTopAndGrowsUnderThePointer)
{
    const test::ScopedCursorPosition pointer; // QTest::mouseMove moves it
    Host host;
    auto *view = host.add(new AvatarGroupCardItemView);
    // The markup in the title checks that it is shown as plain text; seven users are given, only
    // Ada with status active.
    view->setCard(item(R"({"title":"<b>x</b>","type":"avatarGroup","value":{"showPresence":false,"users":[
        {"name":"Ada","color":"red","status":"active"},{"name":"Bob","color":"blue"},{"name":"Cy","color":"green"},
        {"name":"Di"},{"name":"Ed"},{"name":"Flo"},{"name":"Gus"}]}})"));
    host.show();
    EXPECT_EQ(view->header()->titleLabel()->text(), "<b>x</b>");
    EXPECT_EQ(view->header()->titleLabel()->textFormat(), Qt::PlainText);
    // Only one user has status active, and the badge counts it even with showPresence false.
    EXPECT_EQ(view->onlineBadge()->label()->text(), "1 online");

    AvatarStackView *stack = view->stack();
    const auto discs = stack->avatarRects();
    // Seven users give five discs and an overflow bubble, so the stack shows at most five avatars.
    ASSERT_EQ(discs.size(), 5u);
    ASSERT_TRUE(stack->bubbleRect());
    // Each avatar covers 30 % of its right neighbour; where they overlap the first is seen.
    EXPECT_NEAR(discs[1].left() - discs[0].left(), 36 * 0.7, 0.01);
    const QImage image = host.grab(stack);
    // Sampled 5 pixels inside the first disc's right edge at its middle height, which lies in the
    // overlap with the blue second disc; strong red and weak blue mean the first disc is drawn
    // over it.
    const QColor overlap = image.pixelColor(int(discs[0].right() - 5), int(discs[0].center().y()));
    EXPECT_GT(overlap.red(), 150);
    EXPECT_LT(overlap.blue(), 150);
    // Saved for looking at by hand; save returns false if the image cannot be written, which fails
    // the check.
    EXPECT_TRUE(host.window.grab().save(artefact("avatar_group_item.png")));

    // Pointing at the second avatar grows it to 1.1 and shrinks it back when the pointer goes.
    QTest::mouseMove(stack, centreOf(discs[1]));
    // Both the hovered index and the scale change over time, so each is polled rather than read
    // once after the move.
    ASSERT_TRUE(test::waitUntil([&] { return stack->hovered() == 1u; }));
    ASSERT_TRUE(test::waitUntil([&] { return std::abs(stack->scaleOf(1) - 1.1) < 1e-6; }));
    // A Leave event is sent directly because no real pointer leaves the offscreen widget.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(stack, &leave);
    ASSERT_TRUE(test::waitUntil([&] { return std::abs(stack->scaleOf(1) - 1.0) < 1e-6; }));
}

TEST(AvatarGroupView, PicturesLoadOnceForEveryAvatarThatShowsThem)
{
    // Every request, whatever its path, gets the same 80 by 60 dark green PNG.
    FixtureHTTPServer server([](const FixtureRequest &) {
        FixtureResponse response;
        response.headers = { { "Content-Type", "image/png" } };
        response.body = png(QSize(80, 60), Qt::darkGreen);
        return response;
    });
    ASSERT_TRUE(server.start());
    SecureURLSession session;
    ImageLoader loader(session);
    // Only the image loader is set; the view gets no other services.
    ItemViewServices services;
    services.images = &loader;
    Host host;
    auto *view = host.add(new AvatarGroupCardItemView(services));
    Json json =
        Json::parse(R"({"title":"","type":"avatarGroup","value":{"users":[{"name":"Ada"},{"name":"Bob"},
        {"name":"Cy","avatar":"not a url at all"}]}})");
    // The first two users share one address, and the check below expects a single request for it.
    json["value"]["users"][0]["avatar"] = server.url("/face.png").toStdString();
    json["value"]["users"][1]["avatar"] = server.url("/face.png").toStdString();
    view->setCard(CardData::fromJson(json));
    host.show();
    ASSERT_TRUE(
        test::waitUntil([&] { return view->stack()->showsPicture(0) && view->stack()->showsPicture(1); }));
    EXPECT_FALSE(view->stack()->showsPicture(2));
    // One request for two avatars showing the same picture.
    EXPECT_EQ(server.requests.size(), 1);
    // The picture fills the disc, cropped: its centre is the picture's green.
    QCoreApplication::processEvents();
    const QImage image = view->stack()->grab().toImage();
    // Sampled 3 pixels left of the first disc's centre.
    const QPoint centre = view->stack()->avatarRects()[0].center().toPoint() - QPoint(3, 0);
    EXPECT_EQ(image.pixelColor(centre), QColor(Qt::darkGreen));
    EXPECT_TRUE(host.window.grab().save(artefact("avatar_group_pictures.png")));
}

TEST(AvatarGroupView, NamesGridKeepsEveryCellAsTallAndWraps)
{
    // At 200 wide the existing comment's 176 points remain for the names grid.
    Host host(200);
    auto *view = host.add(new AvatarGroupCardItemView);
    view->setCard(item(R"({"title":"","type":"avatarGroup","value":{"showNames":true,"size":"large","users":[
        {"name":"Ada Lovelace","role":"Lead"},{"name":"Bob"},{"name":"Cy"},{"name":"Di"}]}})"));
    host.show();
    // The empty title hides the header row.
    EXPECT_FALSE(view->header()->isVisible());
    const auto discs = view->stack()->avatarRects();
    ASSERT_EQ(discs.size(), 4u);
    // 64-point cells: two fit beside each other in 176 points; rows are equally tall.
    EXPECT_EQ(discs[0].top(), discs[1].top());
    // Only two 64-point cells fit in a row, so the third disc starts below the first.
    EXPECT_GT(discs[2].top(), discs[0].bottom());
    // The first user has a role line and the others do not, yet the step between rows is the same
    // for both columns.
    EXPECT_EQ(discs[2].top() - discs[0].top(), discs[3].top() - discs[1].top());
    // The stack is at least as tall as its height for its width, so the wrapped rows are not
    // clipped.
    EXPECT_GE(view->stack()->height(), view->stack()->heightForWidth(view->stack()->width()));
    EXPECT_TRUE(host.window.grab().save(artefact("avatar_group_names.png")));
}

// --- Code

CardData codeItem(const std::string &source)
{
    // The source is set through the JSON object so that any characters in it, including carriage
    // returns, are escaped correctly.
    Json json = Json::parse(R"({"title":"Snippet","type":"code","value":{"language":"bash"}})");
    json["value"]["source"] = source;
    return CardData::fromJson(json);
}

TEST(CodeView, CopyPutsTheExactSourceOnTheClipboardUntilTwoSecondsAfterTheFirstPress)
{
    using namespace std::chrono_literals;
    const test::ScopedClipboard keptClipboard;
    // Time only moves when advance is called, so the two-second limit can be checked to the
    // millisecond.
    FakeScheduler scheduler;
    // The real clipboard, so the copied text is read back from QGuiApplication::clipboard.
    SystemClipboard clipboard;
    ItemViewServices services;
    services.clipboard = &clipboard;
    services.scheduler = &scheduler;
    Host host;
    auto *view = host.add(new CodeCardItemView(services));
    // A carriage return, a line feed and a trailing newline, all of which must reach the clipboard
    // unchanged.
    const std::string source = "first\r\nsecond\n";
    view->setCard(codeItem(source));
    host.show();
    ASSERT_TRUE(view->copyButton()->isVisible());
    QTest::mouseClick(view->copyButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(source));
    EXPECT_TRUE(view->showsCopied());
    QCoreApplication::processEvents();
    EXPECT_TRUE(host.window.grab().save(artefact("code_item_copied.png")));

    // Second press at 1 s; the confirmation still ends 2 s after the first press, not 2 s after
    // this one.
    scheduler.advance(1s);
    QTest::mouseClick(view->copyButton(), Qt::LeftButton);
    // A push to the same item keeps the confirmation.
    CardData pushed = codeItem(source);
    // Only the title changes, so the push is to the same item.
    pushed.title = "Renamed";
    view->setCard(pushed);
    EXPECT_TRUE(view->showsCopied());
    // At 1 s + 999 ms the two seconds from the first press have not yet passed.
    scheduler.advance(999ms);
    EXPECT_TRUE(view->showsCopied());
    // At exactly 2 s the confirmation goes.
    scheduler.advance(1ms);
    EXPECT_FALSE(view->showsCopied());
    // Two more seconds later it is still gone, so the second press left no later timer to bring it
    // back.
    scheduler.advance(2s);
    EXPECT_FALSE(view->showsCopied());
}

TEST(CodeView, TheBoxIsAtMost200HighScrollsBothWaysAndPaintsOnlyTheRowsInView)
{
    // A fake clipboard is enough, since nothing is copied here.
    FakeClipboard clipboard;
    FakeScheduler scheduler;
    ItemViewServices services;
    services.clipboard = &clipboard;
    services.scheduler = &scheduler;
    Host host;
    auto *view = host.add(new CodeCardItemView(services));
    std::string source;
    // Fifty short lines, then a 300-character line with no trailing newline, giving 51 lines in
    // all and a line wider than the box.
    for (int i = 1; i <= 50; ++i)
        source += "line " + std::to_string(i) + "\n";
    source += std::string(300, 'x');
    view->setCard(codeItem(source));
    // A second view with an empty source for the placeholder checks.
    auto *empty = host.add(new CodeCardItemView(services));
    empty->setCard(codeItem(""));
    host.show();
    // Far more than 200 points of text, yet the box stops at 200.
    EXPECT_EQ(view->codeBox()->height(), 200);
    EXPECT_GT(view->codeBox()->verticalScrollBar()->maximum(), 0);
    EXPECT_GT(view->codeBox()->horizontalScrollBar()->maximum(), 0);
    // A synchronous repaint, so paintedRows counts this paint alone.
    view->codeBox()->viewport()->repaint();
    EXPECT_GT(view->canvas()->paintedRows(), 5u);
    // At most 200 / 16 + 2 = 14 rows, allowing for rows at least 16 high and part-shown rows at
    // the top and bottom.
    EXPECT_LE(view->canvas()->paintedRows(), 200u / 16 + 2);
    EXPECT_EQ(view->lineCountLabel()->text(), "51 lines");

    // An empty source shows the placeholder and hides both the code box and the copy button.
    EXPECT_TRUE(empty->placeholder()->isVisible());
    EXPECT_EQ(empty->placeholder()->text(), "No code");
    EXPECT_FALSE(empty->codeBox()->isVisible());
    EXPECT_FALSE(empty->copyButton()->isVisible());
    EXPECT_TRUE(host.window.grab().save(artefact("code_item.png")));
}

// --- Link

// A short label in a narrow tile shows whole: the arrow, then the symbol, give it their room
// first; only a label too long even then is cut in its middle.
TEST(LinkView, AShortLabelInANarrowTileShowsWhole)
{
    // A bare view with no services and no Host, resized directly for each case.
    LinkCardItemView view;
    view.setCard(item(R"({"title":"Server","type":"link","value":{"url":"ssh://host","label":"ssh host"}})"));
    // The label's natural width, the room it needs to show whole.
    const int text = view.linkLabel()->sizeHint().width();
    // The first SymbolView child is taken as the leading symbol.
    SymbolView *lead = view.findChildren<SymbolView *>().front();
    const int symbol = lead->minimumWidth() + 10; // symbols have a fixed size
    const int arrow = view.arrow()->minimumWidth() + 10;
    // Each case gives a width and whether the arrow, the symbol and the whole label are expected
    // to show.
    const struct
    {
        int width;
        bool arrow, symbol;
        bool whole;
    } cases[] = {
        { 24 + symbol + text + arrow + 4, true, true, true },
        { 24 + symbol + text + 4, false, true, true },
        { 24 + text + 4, false, false, true },
        { 24 + text / 2, false, false, false },
    };
    // Case by case the room shrinks: the first width holds all three, the second loses the arrow's
    // room so only the arrow hides, the third loses the symbol too, and the fourth, half the text
    // width, cuts the label.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        view.resize(c.width, 60);
        view.show();
        // Applies the resize and layout before visibility and the shown text are checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(view.arrow()->isVisible(), c.arrow);
        EXPECT_EQ(lead->isVisible(), c.symbol);
        // On failure the shown text and the label's width are printed beside the room it needs.
        EXPECT_EQ(view.linkLabel()->shownText() == "ssh host", c.whole)
            << view.linkLabel()->shownText().toStdString() << " in " << view.linkLabel()->width() << " of " << text;
    }
    // The width of the second case, with the symbol but no arrow, for the saved picture.
    view.resize(24 + symbol + text + 4, 60);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.grab().save(artefact("link_item_narrow.png")));
}

TEST(LinkView, AClickAnywhereOnTheRowOpensTheAddressAndHoverUnderlines)
{
    UrlCatcher catcher;
    // The real desktop opener, whose openUrl calls land in the catcher.
    DesktopUrlOpener opener;
    ItemViewServices services;
    services.opener = &opener;
    Host host;
    auto *view = host.add(new LinkCardItemView(services));
    view->setCard(item(
        R"({"title":"<b>x</b>","type":"link","value":{"url":"HTTPS://Example.com/a%20b?q=1#f.","label":"Read"}})"));
    auto *bare = host.add(new LinkCardItemView(services));
    // A host and path without a scheme.
    bare->setCard(item(R"({"title":"","type":"link","value":{"url":"example.com/page"}})"));
    auto *broken = host.add(new LinkCardItemView(services));
    // An invalid percent escape.
    broken->setCard(item(R"({"title":"","type":"link","value":{"url":"https://example.com/%zz"}})"));
    auto *file = host.add(new LinkCardItemView(services));
    // A file: address, which does not open straight away.
    file->setCard(item(R"({"title":"","type":"link","value":{"url":"file:///tmp/report.txt"}})"));
    host.show();
    EXPECT_EQ(view->titleLabel()->text(), "<b>x</b>");
    EXPECT_EQ(view->titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(view->linkLabel()->text(), "Read");

    // The far right of the row, over the free space, counts too.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(view->width() - 40, view->height() / 2));
    // Clicks default to the centre of each row.
    QTest::mouseClick(bare, Qt::LeftButton);
    QTest::mouseClick(broken, Qt::LeftButton);
    QTest::mouseClick(file, Qt::LeftButton);
    // A file: address waits for a question that nobody here puts.
    ASSERT_EQ(catcher.urls.size(), 1u);
    EXPECT_EQ(catcher.urls[0], QUrl("HTTPS://Example.com/a%20b?q=1#f."));

    // Local, window and screen positions all at (5, 5).
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(view, &enter);
    // Hover underlines the link text, and the Leave event below takes the underline off again.
    EXPECT_TRUE(view->isHovering());
    EXPECT_TRUE(view->linkLabel()->font().underline());
    EXPECT_TRUE(host.window.grab().save(artefact("link_item.png")));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(view, &leave);
    EXPECT_FALSE(view->linkLabel()->font().underline());
}

// --- Image

std::string imageItem(const std::string &source)
{
    // Value is set afterwards so that any source string is escaped correctly.
    Json json = Json::parse(R"({"title":"Chart","type":"image","subtitle":"Today"})");
    json["value"] = source;
    return json.dump();
}

TEST(ImageView, PicturesFromDataAndURLsAndTheirFailures)
{
    // Every path answers 200 with HTML instead of a picture; /page is delayed 100 ms so its
    // loading phase can be seen right after show.
    FixtureHTTPServer server([](const FixtureRequest &request) {
        FixtureResponse response = FixtureResponse::text(200, "<html>no picture</html>");
        if (request.path() == "/page")
            response.delayMs = 100;
        return response;
    });
    ASSERT_TRUE(server.start());
    SecureURLSession session;
    ImageLoader loader(session);
    ItemViewServices services;
    services.images = &loader;
    Host host(360);
    auto *tall = host.add(new ImageCardItemView(services));
    tall->setCard(
        item(imageItem("data:image/jpeg;base64," + png(QSize(50, 400), Qt::red).toBase64().toStdString())));
    auto *noComma = host.add(new ImageCardItemView(services));
    // No comma after base64, which the view reports as invalid base64.
    noComma->setCard(
        item(imageItem("data:image/png;base64" + png(QSize(4, 4), Qt::red).toBase64().toStdString())));
    auto *page = host.add(new ImageCardItemView(services));
    page->setCard(item(imageItem(server.url("/page").toStdString())));
    auto *empty = host.add(new ImageCardItemView(services));
    // An empty source means no image at all, not a failure.
    empty->setCard(item(imageItem("")));
    host.show();

    // Read straight after show, well inside the 100 ms delay.
    EXPECT_EQ(page->phase(), ImageCardItemView::Phase::loading);
    EXPECT_TRUE(page->loadingPlaceholder()->isVisible());
    EXPECT_EQ(empty->phase(), ImageCardItemView::Phase::noImage);
    EXPECT_EQ(empty->noImagePlaceholder()->text(), "No image");
    // Waits for the decoded picture and both failures together, whichever order they arrive in.
    ASSERT_TRUE(test::waitUntil([&] {
        return tall->phase() == ImageCardItemView::Phase::loaded &&
            noComma->phase() == ImageCardItemView::Phase::failed &&
            page->phase() == ImageCardItemView::Phase::failed;
    }));
    EXPECT_EQ(noComma->errorBox()->text(), "Invalid base64 image");
    EXPECT_EQ(page->errorBox()->text(), "Failed to load image");
    QCoreApplication::processEvents();

    // At most 200 high, its aspect kept, centred across the width.
    PictureView *picture = tall->picture();
    // A 50 by 400 picture at most 200 high is drawn 200 × 50 / 400 = 25 wide.
    EXPECT_EQ(picture->height(), 200);
    const QRectF drawn = picture->pictureRect(picture->width());
    EXPECT_NEAR(drawn.width(), 25, 1);
    EXPECT_NEAR(drawn.center().x(), picture->width() / 2.0, 1);
    const QImage pixels = picture->grab().toImage();
    // The centre column is red and a point 5 pixels from the left is not, so the narrow picture is
    // centred with ground on both sides.
    EXPECT_EQ(pixels.pixelColor(picture->width() / 2, 100), QColor(Qt::red));
    EXPECT_NE(pixels.pixelColor(5, 100), QColor(Qt::red));
    EXPECT_TRUE(host.window.grab().save(artefact("image_items.png")));
    // A push that keeps the source keeps the picture without asking again.
    const int requests = server.requests.size();
    page->setCard(item(imageItem(server.url("/page").toStdString())));
    // The same source keeps the failed state rather than loading again.
    EXPECT_EQ(page->phase(), ImageCardItemView::Phase::failed);
    EXPECT_EQ(server.requests.size(), requests);
}

// --- List

QPushButton *button(QMessageBox *box, const QString &text)
{
    // Matches the button's exact text; returns nullptr when no button has it.
    for (QAbstractButton *b : box->buttons())
        if (b->text() == text)
            return static_cast<QPushButton *>(b);
    return nullptr;
}

TEST(ListView, ALinkOpensOnlyAfterTheUserSaysSo)
{
    UrlCatcher catcher;
    DesktopUrlOpener opener;
    // The real dialog confirmer, whose message box is inspected and clicked below.
    DialogConfirmer confirmer;
    ItemViewServices services;
    services.opener = &opener;
    services.confirmer = &confirmer;
    Host host;
    auto *view = host.add(new ListCardItemView(services));
    // Twelve rows: one with an address, one plain, one with only a host-like subtitle, one with a
    // schemeless address, and eight fillers.
    view->setCard(item(R"({"title":"<b>x</b>","type":"list","subtitle":"footnote","value":[
        {"text":"Docs","url":"https://docs.example/a?b=c"},{"text":"Plain"},{"text":"Host","subtitle":"host.example"},
        {"text":"Bare","url":"example.com/page"},
        {"text":"5"},{"text":"6"},{"text":"7"},{"text":"8"},{"text":"9"},{"text":"10"},{"text":"11"},{"text":"12"}]})"));
    host.show();
    EXPECT_EQ(view->header()->titleLabel()->text(), "<b>x</b>");
    // The badge counts all twelve rows, not only the shown ones.
    EXPECT_EQ(view->countBadge()->label()->text(), "12");
    EXPECT_TRUE(view->moreLine()->isVisible());
    // Ten rows show and the remaining two are summed up.
    EXPECT_EQ(view->moreLine()->text(), "+2 more");
    int dividers = 0;
    for (QWidget *divider : view->dividers())
        dividers += divider->isVisible() ? 1 : 0;
    // Nine dividers separate the ten shown rows.
    EXPECT_EQ(dividers, 9);
    // Only a row with an address shows the arrow.
    EXPECT_TRUE(view->rowViews()[0]->arrow()->isVisible());
    EXPECT_FALSE(view->rowViews()[1]->arrow()->isVisible());
    EXPECT_TRUE(host.window.grab().save(artefact("list_item.png")));

    // A row without a link asks nothing.
    QTest::mouseClick(view->rowViews()[1], Qt::LeftButton);
    EXPECT_FALSE(confirmer.dialog());

    // Cancel: nothing opens and nothing waits.
    QTest::mouseClick(view->rowViews()[0], Qt::LeftButton, {}, QPoint(view->rowViews()[0]->width() - 30, 5));
    ASSERT_TRUE(confirmer.dialog());
    EXPECT_EQ(confirmer.dialog()->text(), "Open Link");
    EXPECT_EQ(confirmer.dialog()->informativeText(), "https://docs.example/a?b=c");
    // Modal to its window, not to the whole application.
    EXPECT_EQ(confirmer.dialog()->windowModality(), Qt::WindowModal);
    // No label in the dialog renders rich text, and the address label in particular is plain text.
    for (QLabel *label : confirmer.dialog()->findChildren<QLabel *>())
        EXPECT_NE(label->textFormat(), Qt::RichText);
    EXPECT_EQ(
        confirmer.dialog()->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"))->textFormat(),
        Qt::PlainText);
    button(confirmer.dialog(), "Cancel")->click();
    // Cancelling clears the pending address as well as opening nothing.
    EXPECT_FALSE(view->urlToOpen());
    EXPECT_TRUE(catcher.urls.empty());

    // "Open in Browser" opens the exact address; a host name gets https in front.
    view->tap(2);
    // The dialog is polled for because it is a new one, asked after the previous answer.
    ASSERT_TRUE(test::waitUntil([&] { return confirmer.dialog() != nullptr; }));
    EXPECT_EQ(confirmer.dialog()->informativeText(), "https://host.example");
    button(confirmer.dialog(), "Open in Browser")->click();
    ASSERT_EQ(catcher.urls.size(), 1u);
    EXPECT_EQ(catcher.urls[0], QUrl("https://host.example"));
    // After opening, nothing waits any longer.
    EXPECT_FALSE(view->urlToOpen());

    // Without a scheme the question is asked, but nothing opens.
    view->tap(3);
    ASSERT_TRUE(test::waitUntil([&] { return confirmer.dialog() != nullptr; }));
    button(confirmer.dialog(), "Open in Browser")->click();
    EXPECT_EQ(catcher.urls.size(), 1u);
}

// What the program asks before another scheme than the web's opens: the whole address as it
// would be handed over, as plain text, with cancel as the default.
TEST(LinkQuestion, ShowsTheWholeAddressAndOpensOnlyOnYes)
{
    FakeUrlOpener opener;
    DialogConfirmer confirmer;
    // After this call the opener's open puts the question through the confirmer before anything
    // opens.
    askThrough(opener, confirmer);
    // User info, markup in the path and percent-escaped bytes in the query, all of which must show
    // as plain, encoded text.
    const QUrl url(QStringLiteral("ssh://root@example.com/<b>x</b>?a=%E2%80%AE"));
    opener.open(url);
    ASSERT_TRUE(confirmer.dialog());
    EXPECT_EQ(confirmer.dialog()->text(), "Open Link?");
    // The address ends the informative text in its encoded form, so escapes show as sent.
    EXPECT_TRUE(confirmer.dialog()->informativeText().endsWith(QString::fromLatin1(url.toEncoded())));
    // The scheme is named in curly quotes.
    EXPECT_TRUE(confirmer.dialog()->informativeText().contains(QString::fromUtf8("\u201cssh:\u201d")));
    EXPECT_EQ(
        confirmer.dialog()->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"))->textFormat(),
        Qt::PlainText);
    // Cancel is the default button, so pressing Enter declines.
    EXPECT_EQ(confirmer.dialog()->defaultButton(), button(confirmer.dialog(), "Cancel"));
    button(confirmer.dialog(), "Cancel")->click();
    EXPECT_TRUE(opener.opened.empty());

    // A second open puts the question again, and this time it is answered Open.
    opener.open(url);
    ASSERT_TRUE(test::waitUntil([&] { return confirmer.dialog() != nullptr; }));
    button(confirmer.dialog(), "Open")->click();
    // Opened exactly once, with the exact address.
    EXPECT_EQ(opener.opened, std::vector<QUrl> { url });
}

TEST(ListView, AQuestionOutlivesAPushAndEmptyListsSaySo)
{
    FakeUrlOpener opener;
    // The fake holds the question until answer is called, so a push can arrive in between.
    FakeConfirmer confirmer;
    ItemViewServices services;
    services.opener = &opener;
    services.confirmer = &confirmer;
    Host host;
    auto *view = host.add(new ListCardItemView(services));
    view->setCard(
        item(R"({"title":"T","type":"list","value":[{"text":"Docs","url":"https://docs.example/"}]})"));
    auto *empty = host.add(new ListCardItemView(services));
    empty->setCard(item(R"({"title":"Nothing","type":"list","value":[]})"));
    host.show();
    // Row 0 has an address, so tapping it puts the question.
    view->tap(0);
    ASSERT_TRUE(confirmer.isAsking());
    // The push replaces the rows with one without an address while the question is open.
    view->setCard(item(R"({"title":"T","type":"list","value":[{"text":"Other"}]})"));
    // The pending address survives the push, and answering yes still opens it.
    EXPECT_EQ(view->urlToOpen(), QUrl("https://docs.example/"));
    confirmer.answer(true);
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0], QUrl("https://docs.example/"));

    // An empty list shows its empty state and hides the count badge and list box, while the header
    // stays for its title.
    EXPECT_TRUE(empty->emptyState()->isVisible());
    EXPECT_EQ(empty->emptyState()->text(), "No items");
    EXPECT_FALSE(empty->countBadge()->isVisible());
    EXPECT_TRUE(empty->header()->isVisible());
    EXPECT_FALSE(empty->listBox()->isVisible());
}

// --- Message

TEST(MessageView, AClickOpensTheFirstLinkAndSentBubblesHugTheTrailingEdge)
{
    UrlCatcher catcher;
    DesktopUrlOpener opener;
    SecureURLSession session;
    ImageLoader loader(session);
    ItemViewServices services;
    services.opener = &opener;
    services.images = &loader;
    Host host;
    auto *received = host.add(new MessageCardItemView(services));
    // Markup in the title, a link icon and an empty subtitle, which the check below still expects
    // to show.
    received->setCard(item(R"({"title":"<b>x</b>","type":"message","icon":"link","subtitle":"",
        "value":"Read https://a.example/one. then http://b.example/two"})"));
    auto *sent = host.add(new MessageCardItemView(services));
    sent->setCard(
        item(R"({"title":"Me","type":"message","displayMode":"sent","emoji":"🙂","value":"On my way"})"));
    auto *plain = host.add(new MessageCardItemView(services));
    plain->setCard(item(R"({"title":"","type":"message","value":"no links"})"));
    auto *picture = host.add(new MessageCardItemView(services));
    // Built in code with only a value: a data: address of a 60 by 400 red PNG.
    CardData pictureCard;
    pictureCard.setValue(
        CardValue::message("data:image/png;base64," + png(QSize(60, 400), Qt::red).toBase64().toStdString()));
    picture->setCard(pictureCard);
    host.show();
    EXPECT_EQ(received->titleLabel()->text(), "<b>x</b>");
    EXPECT_EQ(received->titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(received->subtitleLabel()->isVisible());

    // A click near the bubble's top-left corner opens the first address in the text.
    QTest::mouseClick(received->bubble(), Qt::LeftButton, {}, QPoint(6, 6));
    // A bubble with no address in its text opens nothing.
    QTest::mouseClick(plain->bubble(), Qt::LeftButton);
    ASSERT_EQ(catcher.urls.size(), 1u);
    EXPECT_EQ(catcher.urls[0], QUrl("https://a.example/one."));

    // A sent bubble ends at the trailing padding, left of its avatar; a received one starts
    // after its avatar.
    EXPECT_EQ(sent->avatar()->geometry().right(), sent->width() - 12 - 1);
    EXPECT_LT(sent->bubble()->geometry().right(), sent->avatar()->geometry().left());
    EXPECT_GE(sent->bubble()->geometry().left(), 12 + 40);
    // The received bubble starts at 12 + 32 + 10 = 54, after the padding, its avatar and the gap.
    EXPECT_EQ(received->bubble()->geometry().left(), 12 + 32 + 10);
    // With no icon or emoji the bubble starts at the padding itself.
    EXPECT_EQ(plain->bubble()->geometry().left(), 12);

    ASSERT_TRUE(
        test::waitUntil([&] { return picture->bubble()->picture() == MessageBubble::Picture::loaded; }));
    QCoreApplication::processEvents();
    // The tall picture is capped at 200 high but stays above 150.
    EXPECT_LE(picture->bubble()->pictureRect().height(), 200);
    EXPECT_GT(picture->bubble()->pictureRect().height(), 150);
    EXPECT_TRUE(host.window.grab().save(artefact("message_items.png")));
}

// --- Map

CardState mapCard(const std::string &markers)
{
    // Wraps a single map item with id "map" in a card state laid out in one column.
    CardState state;
    state.config.name = "Sites";
    // The markers text is spliced into the JSON as it is, so it must be a valid JSON array.
    state.result = CardFetchResult::structured(
        { item(R"({"id":"map","title":"Sites","type":"map","value":{"markers":)" + markers + "}}") }, 1);
    return state;
}

TEST(MapView, FitsOnShowKeepsItsCameraAcrossPushesAndFollowsDragsAndTheWheel)
{
    Host host;
    // The content view builds the item views from the card state itself.
    auto *content = host.add(new CardContentView);
    content->setCardState(
        mapCard(R"([{"lat":52.5,"lng":13.4,"label":"Berlin"},{"lat":48.1,"lng":11.6,"color":"blue"}])"));
    host.show();
    // Found by place, id and index; dynamic_cast gives null if the view is of another kind.
    auto *view = dynamic_cast<MapCardItemView *>(content->itemView({ ItemPlace::list, "map", 0 }));
    ASSERT_TRUE(view);
    MapCanvas *canvas = view->canvas();
    ASSERT_TRUE(canvas->region());
    const MapRegion fitted = *canvas->region();
    // The fitted centre is (52.5 + 48.1) / 2 = 50.3, and the span is the 4.4 between the markers
    // widened by 1.4, 6.16.
    EXPECT_NEAR(fitted.latitude, 50.3, 1e-9);
    EXPECT_NEAR(fitted.latitudeSpan, 4.4 * 1.4, 1e-9);
    EXPECT_EQ(view->countBadge()->label()->text(), "2 markers");

    // Pins where the projection puts them: red Berlin, blue Munich.
    const QImage image = canvas->grab().toImage();
    const QSizeF size = canvas->size();
    // Each colour is sampled 8 pixels below the projected point of its marker.
    const QPoint berlin = mapPoint(52.5, 13.4, fitted, size).toPoint() + QPoint(0, 8);
    const QPoint munich = mapPoint(48.1, 11.6, fitted, size).toPoint() + QPoint(0, 8);
    // The system colours resolved against the canvas, as its paint would resolve them.
    const QColor red = resolvedColor(systemColor(SystemColor::red), *canvas);
    const QColor blue = resolvedColor(systemColor(SystemColor::blue), *canvas);
    EXPECT_EQ(image.pixelColor(berlin), red);
    EXPECT_EQ(image.pixelColor(munich), blue);
    EXPECT_TRUE(host.window.grab().save(artefact("map_item.png")));

    // Drag the ground to the left and up: the camera moves east and south.
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(200, 100));
    QTest::mouseMove(canvas, QPoint(150, 80));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(150, 80));
    const MapRegion panned = *canvas->region();
    EXPECT_GT(panned.longitude, fitted.longitude);
    EXPECT_LT(panned.latitude, fitted.latitude);
    // One notch turned up, 120 in angle delta, zooms in to 0.8 of the span.
    QWheelEvent wheel(QPointF(100, 90), canvas->mapToGlobal(QPointF(100, 90)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(canvas, &wheel);
    EXPECT_NEAR(canvas->region()->latitudeSpan, panned.latitudeSpan * 0.8, 1e-9);
    const MapRegion zoomed = *canvas->region();

    // New markers under the same id: the same view, the same camera.
    content->setCardState(mapCard(R"([{"lat":40.4,"lng":-3.7}])"));
    EXPECT_EQ(content->itemView({ ItemPlace::list, "map", 0 }), view);
    EXPECT_EQ(*canvas->region(), zoomed);
    EXPECT_EQ(view->countBadge()->label()->text(), "1 marker");
    // A new showing frames the markers again.
    host.window.hide();
    host.window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(*canvas->region(), fittedRegion(view->model().pins));
}

TEST(MapView, InAScrollingListTheWheelScrollsUnlessCtrlOrClicked)
{
    // A scrolling list with the map at its top and 1200 points of space below, so the list has
    // somewhere to scroll.
    QScrollArea list;
    list.resize(360, 300);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    auto *view = new MapCardItemView;
    view->setCard(item(R"({"id":"map","title":"Sites","type":"map","value":{"markers":[{"lat":52.5,"lng":13.4}]}})"));
    column->addWidget(view);
    column->addSpacing(1200); // more cards below
    list.setWidget(content);
    // The content keeps the scroll area's width, so the map is laid out at 360.
    list.setWidgetResizable(true);
    list.show();
    QCoreApplication::processEvents();
    MapCanvas *canvas = view->canvas();
    ASSERT_TRUE(canvas->region());
    const MapRegion fitted = *canvas->region();
    QScrollBar *bar = list.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);

    // Sends one notch turned down, -120, at (60, 40) over the map with the given modifiers.
    const auto wheel = [&](Qt::KeyboardModifiers modifiers) {
        const QPointF at(60, 40);
        QWheelEvent event(at, canvas->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        // As from the mouse: only such an event goes on to the parents when ignored (sendEvent
        // would take that mark off again).
        QSpontaneKeyEvent::setSpontaneous(&event);
        // Delivered through notify, so an event the canvas ignores travels on to its parents.
        qApp->notify(canvas, &event);
    };
    // The plain wheel over the map scrolls the list and leaves the map alone.
    wheel(Qt::NoModifier);
    // The plain wheel scrolls the list and leaves the map's camera unchanged.
    EXPECT_GT(bar->value(), 0);
    EXPECT_EQ(*canvas->region(), fitted);
    // Ctrl+wheel zooms the map (out, for a wheel turned down) and does not scroll.
    bar->setValue(0);
    // A notch down with Ctrl zooms out: the span grows by 1 / 0.8, that is 1.25 times.
    wheel(Qt::ControlModifier);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_NEAR(canvas->region()->latitudeSpan, fitted.latitudeSpan / 0.8, 1e-9);
    // Once clicked, the plain wheel zooms too, until the pointer leaves the map.
    const MapRegion ctrlZoomed = *canvas->region();
    // After the click the plain wheel zooms, 1.25 times again, without scrolling the list.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(60, 40));
    wheel(Qt::NoModifier);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_NEAR(canvas->region()->latitudeSpan, ctrlZoomed.latitudeSpan / 0.8, 1e-9);
    // The Leave event ends that, and the plain wheel scrolls the list again with the camera
    // unchanged.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(canvas, &leave);
    const MapRegion clickZoomed = *canvas->region();
    wheel(Qt::NoModifier);
    EXPECT_GT(bar->value(), 0);
    EXPECT_EQ(*canvas->region(), clickZoomed);
}

TEST(MapView, WithoutMarkersTheEmptyStateShows)
{
    Host host;
    auto *titled = host.add(new MapCardItemView);
    // With a title the header stays, but the count badge and the map itself hide.
    titled->setCard(item(R"({"title":"Sites","type":"map","value":{"markers":[]}})"));
    auto *bare = host.add(new MapCardItemView);
    // Without a title even the header hides, and only the empty state shows.
    bare->setCard(item(R"({"title":"","type":"map","value":{"markers":[]}})"));
    host.show();
    EXPECT_TRUE(titled->header()->isVisible());
    EXPECT_FALSE(titled->countBadge()->isVisible());
    EXPECT_FALSE(titled->canvas()->isVisible());
    EXPECT_EQ(titled->emptyState()->text(), "No markers");
    EXPECT_FALSE(bare->header()->isVisible());
    EXPECT_TRUE(bare->emptyState()->isVisible());
}

// A list and a map whose entries were cut to a push's bounds say there were more, in full.
TEST(ItemCountBadges, ACutListAndMapSayThereWereMore)
{
    // A thousand rows and a thousand markers, spaced 0.001 degrees of latitude apart.
    Json rows = Json::array();
    Json markers = Json::array();
    for (int i = 0; i < 1000; ++i) {
        rows.push_back({ { "text", "Row " + std::to_string(i) } });
        markers.push_back({ { "lat", 51.0 + i * 0.001 }, { "lng", -0.1 } });
    }
    CardData list = CardData::fromJson(Json { { "title", "Builds" }, { "type", "list" }, { "value", rows } });
    // Marked as cut after parsing, so the badge says there were more than the thousand it counts.
    list.valueCut = true;
    CardData map = CardData::fromJson(
        Json { { "title", "Sites" }, { "type", "map" }, { "value", { { "markers", markers } } } });
    map.valueCut = true;
    Host host;
    auto *listView = host.add(new ListCardItemView);
    listView->setCard(list);
    auto *mapView = host.add(new MapCardItemView);
    mapView->setCard(map);
    host.show();
    EXPECT_EQ(listView->countBadge()->label()->text(), "1000+");
    EXPECT_EQ(mapView->countBadge()->label()->text(), "1000+ markers");
    for (CapsuleBadge *badge : { listView->countBadge(), mapView->countBadge() }) {
        EXPECT_TRUE(badge->isVisible());
        // The label is at least as wide as its size hint, so the badge's text is not cut.
        EXPECT_GE(badge->label()->width(), badge->label()->sizeHint().width())
            << badge->label()->text().toStdString();
    }
    EXPECT_TRUE(host.window.grab().save(artefact("cut_list_and_map_counts.png")));
}

TEST(ItemViewDispatch, OneCardOfEveryKindFitsItsTile)
{
    CardState state;
    state.config.name = "All";
    Json list = Json::parse(
        R"([{"text":"Docs","url":"https://docs.example/"},{"text":"Plain","subtitle":"second line"}])");
    // One item of each kind that reaches outside, an empty image among them.
    std::vector<CardData> items {
        item(
            R"({"id":"a","title":"Team","type":"avatarGroup","value":{"users":[{"name":"Ada Lovelace","status":"active"},{"name":"Bob"}]}})"),
        item(
            R"({"id":"c","title":"Script","type":"code","value":{"source":"echo one\necho two","language":"sh"}})"),
        item(
            R"({"id":"l","title":"Docs","type":"link","value":{"url":"https://docs.example/a/very/long/path/that/is/cut"}})"),
        item(imageItem("")),
        item(R"({"id":"li","title":"Links","type":"list","value":)" + list.dump() + "}"),
        item(
            R"({"id":"m","title":"Ada","type":"message","emoji":"🙂","value":"See https://a.example now"})"),
        item(
            R"({"id":"map","title":"Sites","type":"map","value":{"markers":[{"lat":1,"lng":2,"label":"One"}]}})"),
        item(R"({"id":"q","title":"Wi-Fi","type":"qrcode","value":"WIFI:S:home;;"})"),
    };
    state.result = CardFetchResult::structured(items, 1);
    // Built twice, with a fresh Host for the light and then the dark ground.
    for (const bool dark : { false, true }) {
        Host host(380);
        if (dark)
            host.window.setPalette(QPalette(Qt::white, QColor(30, 30, 30)));
        auto *content = host.add(new CardContentView);
        content->setCardState(state);
        // Taller than the default so all eight views fit.
        host.window.resize(380, 1600);
        host.show();
        for (const CardData &card : items) {
            CardItemView *view = content->itemView({ ItemPlace::list, card.id, 0 });
            ASSERT_TRUE(view) << card.id;
            // No view is wider than the tile.
            EXPECT_LE(view->width(), 380) << card.id;
            // Only views whose height depends on their width are checked for clipping.
            if (view->hasHeightForWidth()) {
                EXPECT_GE(view->height(), view->heightForWidth(view->width())) << card.id;
            }
        }
        // The outside texts follow the appearance: the title of the first item reads on the ground.
        const QColor title =
            static_cast<AvatarGroupCardItemView *>(content->itemView({ ItemPlace::list, "a", 0 }))
                ->header()
                ->titleLabel()
                ->palette()
                .color(QPalette::WindowText);
        // The title is light exactly when the ground is dark.
        EXPECT_EQ(title.lightness() > 128, dark);
        EXPECT_TRUE(host.window.grab().save(
            artefact(dark ? "item_views_outside_tile_dark.png" : "item_views_outside_tile.png")));
    }
}

// A header row's width goes first to the title, or to the first 96 of a long one; trailing
// widgets follow only whole, the ones nearest the title giving way first.
TEST(HeaderRowPlan, TheTitleComesBeforeTheTrailingWidgets)
{
    // Each case gives the row's width, the title's natural width, the trailing widths nearest the
    // title first, and the plan: the title's width and how many trailing widgets show.
    const struct
    {
        const char *name;
        int width;
        int title;
        std::vector<int> trailing;
        HeaderRowPlan plan;
    } cases[] = {
        { "room for all", 200, 40, { 60 }, { 132, 1 } },
        { "a short title whole, its badge left out", 96, 30, { 64 }, { 96, 0 } },
        { "a long title cut beside its badge", 300, 250, { 70 }, { 222, 1 } },
        { "a long title alone where it would keep less than 96", 150, 250, { 70 }, { 150, 0 } },
        { "the widget nearest the title gives way first", 120, 40, { 50, 40 }, { 72, 1 } },
        { "no title: the trailing widgets at the end", 80, 0, { 60 }, { 12, 1 } },
        { "no room", -5, 30, { 10 }, { 0, 0 } },
    };
    // With spacing 8: 200 − 60 − 8 gives 132; 30 + 8 + 64 exceeds 96, so the badge goes; 300 − 78
    // gives 222; 150 − 78 would leave 72, under 96, so the title takes all 150; 120 − 40 − 8 gives
    // 72 once the 50 goes; 80 − 68 gives 12; negative room keeps nothing.
    for (const auto &c : cases)
        EXPECT_EQ(planHeaderRow(c.width, c.title, c.trailing, 8, ItemHeaderRow::kKeptTitleWidth), c.plan) << c.name;
}

// Three columns at the tile's content width in the default window (382): the short titles of a
// map and an avatar group show whole, and a timer of hours, minutes and seconds draws its clock
// smaller to stay whole inside its cell. In a full-width row the clock keeps its size.
TEST(GridCells, ShortTitlesAndTheClockShowWholeInANarrowCell)
{
    // A target of 5025 seconds is 1 h 23 min 45 s, shown as 01:23:45.
    const std::vector<CardData> items {
        item(R"({"id":"t","title":"timer","type":"timer","value":{"target":5025,"mode":"duration","format":"hh:mm:ss"}})"),
        item(R"({"id":"m","title":"map","type":"map","value":{"markers":[{"lat":51.5,"lng":-0.12,"label":"London"}]}})"),
        item(R"({"id":"a","title":"avatarGroup","type":"avatarGroup","value":{"users":[{"name":"Ada","status":"active"},{"name":"Linus","status":"away"}]}})"),
    };
    CardState state;
    state.config.name = "Grid";
    // Three columns put the items in grid cells; one column puts them in full-width rows.
    for (const int columns : { 3, 1 }) {
        SCOPED_TRACE(columns);
        state.result = CardFetchResult::structured(items, columns);
        Host host(382);
        auto *content = host.add(new CardContentView);
        content->setCardState(state);
        host.show();
        // Items in a grid are found under the grid place, full-width rows under the list place.
        const ItemPlace place = columns > 1 ? ItemPlace::gridHead : ItemPlace::list;
        auto *timer = dynamic_cast<TimerCardItemView *>(content->itemView({ place, "t", 0 }));
        auto *map = dynamic_cast<MapCardItemView *>(content->itemView({ place, "m", 0 }));
        auto *avatars = dynamic_cast<AvatarGroupCardItemView *>(content->itemView({ place, "a", 0 }));
        ASSERT_TRUE(timer && map && avatars);
        for (ItemHeaderRow *header : { timer->headerRow(), map->header(), avatars->header() }) {
            const auto *title = static_cast<ElidedLabel *>(header->titleLabel());
            // Each title shows unelided and lies wholly inside its header.
            EXPECT_EQ(title->shownText(), title->text());
            EXPECT_TRUE(header->rect().contains(title->geometry())) << title->text().toStdString();
        }
        const FittedLine clock = timer->clockLabel()->fittedLine();
        EXPECT_EQ(clock.text, "01:23:45");
        EXPECT_FALSE(clock.elided);
        // The clock's text fits its label's contents at the font it was fitted to, and the label
        // lies inside the timer.
        EXPECT_LE(QFontMetrics(clock.font).horizontalAdvance(clock.text), timer->clockLabel()->contentsRect().width());
        const QRect clockInView(timer->clockLabel()->mapTo(timer, QPoint()), timer->clockLabel()->size());
        EXPECT_TRUE(timer->rect().contains(clockInView));
        // A cell is at most (382 − 20) / 3 + 1 = 121 wide.
        EXPECT_LE(timer->width(), columns > 1 ? (382 - 20) / 3 + 1 : 382);
        if (columns > 1) {
            // In a cell the clock shrinks below 36 pixels, while its label stays tall enough for
            // the smaller font.
            EXPECT_LT(clock.font.pixelSize(), 36);
            EXPECT_GE(timer->clockLabel()->height(), QFontMetrics(clock.font).height());
        } else {
            EXPECT_EQ(clock.font.pixelSize(), 36);
            // Wide enough, every badge shows beside its title.
            EXPECT_TRUE(map->header()->showsTrailing(map->countBadge()));
            EXPECT_TRUE(avatars->header()->showsTrailing(avatars->onlineBadge()));
        }
        EXPECT_TRUE(host.window.grab().save(artefact(QStringLiteral("grid_cells_%1_columns.png").arg(columns))));
    }
}

template<typename View> bool isA(CardItemView *view)
{
    // True only when the view is of the given type or derives from it.
    return dynamic_cast<View *>(view) != nullptr;
}

TEST(ItemViewDispatch, EveryValueKindHasItsOwnView)
{
    const struct
    {
        // Each value type paired with the test of the view type it must produce.
        CardValueType type;
        bool (*matches)(CardItemView *);
    } cases[] = {
        { CardValueType::text, &isA<StructuredCardItemView> },
        { CardValueType::number, &isA<StructuredCardItemView> },
        { CardValueType::array, &isA<StructuredCardItemView> },
        { CardValueType::progress, &isA<ProgressCardItemView> },
        { CardValueType::status, &isA<StatusCardItemView> },
        { CardValueType::image, &isA<ImageCardItemView> },
        { CardValueType::message, &isA<MessageCardItemView> },
        { CardValueType::map, &isA<MapCardItemView> },
        { CardValueType::timer, &isA<TimerCardItemView> },
        { CardValueType::gauge, &isA<GaugeCardItemView> },
        { CardValueType::link, &isA<LinkCardItemView> },
        { CardValueType::list, &isA<ListCardItemView> },
        { CardValueType::qrcode, &isA<QRCodeCardItemView> },
        { CardValueType::code, &isA<CodeCardItemView> },
        { CardValueType::log, &isA<LogCardItemView> },
        { CardValueType::statusGroup, &isA<StatusGroupCardItemView> },
        { CardValueType::avatarGroup, &isA<AvatarGroupCardItemView> },
        { CardValueType::metricDelta, &isA<MetricDeltaCardItemView> },
        { CardValueType::table, &isA<TableCardItemView> },
        { CardValueType::checklist, &isA<ChecklistCardItemView> },
        { CardValueType::pipeline, &isA<PipelineCardItemView> },
        { CardValueType::menu, &isA<MenuCardItemView> },
        { CardValueType::stages, &isA<StagesCardItemView> },
    };
    // Fails to compile if a value type is added without a case here.
    static_assert(std::size(cases) == kCardValueTypeCount);
    for (const auto &c : cases) {
        // The view is owned by the unique_ptr and deleted after each case.
        std::unique_ptr<CardItemView> view(createItemView(itemViewKind(c.type)));
        // Names the value type whose view is of the wrong kind.
        EXPECT_TRUE(c.matches(view.get())) << rawValue(c.type);
    }
}

} // namespace
} // namespace quillpane

#include "ItemViewsOffscreen_test.moc"
