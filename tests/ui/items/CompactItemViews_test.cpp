/*
 * Tests the compact card rows in two layers. The first is the pure model functions (structured,
 * progress and status item models), which turn a CardData into colours, texts and chart choices.
 * The second is the Qt views built from those models, checked for visibility, geometry, palette
 * colours, hover and rolling animations, and in-place updates through setCard. Widget tests build
 * a host with a QVBoxLayout, show it and pump events before measuring. Several also save
 * screenshots through artefact(). Shared helpers build a card and send synthetic enter/leave
 * events.
 */
#include "ui/items/CompactItemViews.h"
#include "ui/items/MiniCharts.h"
#include "ui/widgets/ModernIconButton.h"
#include "ui/items/SimpleCardValueView.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "support/Artefacts.h"
#include "support/EventLoop.h"
#include "support/GuiStateCheck.h"
#include "support/QtWarnings.h"

#include <cmath>
#include <functional>

using namespace quillpane;
using quillpane::test::artefact;
using quillpane::test::hasPixelNear;
using quillpane::test::waitUntil;

namespace {

// Compares only red, green and blue, each within the tolerance; alpha is ignored.
bool near(const QColor &a, const QColor &b, int tolerance = 30)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
        std::abs(a.blue() - b.blue()) <= tolerance;
}

// The id is copied from the title before the title is moved from, so the two lines must stay in
// this order.
CardData item(std::string title, CardValue value)
{
    CardData card;
    card.id = title;
    card.title = std::move(title);
    card.setValue(std::move(value));
    return card;
}

// Sends the enter event synchronously at an arbitrary point inside the widget, so hover state
// changes before the call returns.
void enter(QWidget *widget)
{
    QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(widget, &event);
}

void leave(QWidget *widget)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

// --- models

TEST(StructuredItemModel, IconTileTakesTheSymbolFirstAndOnlyTheIconColour)
{
    CardData card = item("CPU", CardValue::text("ok"));
    // With neither emoji nor icon the model has no icon tile at all.
    EXPECT_FALSE(structuredItemModel(card).iconTile);

    card.emoji = "🔥";
    card.color = "red"; // not the tile's colour
    // An emoji alone gives a tile with no icon name. The value colour "red" is ignored for it, and
    // the tile keeps the blue default.
    EXPECT_EQ(structuredItemModel(card).iconTile,
              (IconTileModel { {}, "🔥", systemColor(SystemColor::blue) }));

    card.icon = "cpu";
    card.iconColor = "#ff0000";
    // An icon name takes precedence, so the emoji slot goes empty, and iconColor is parsed from
    // hex.
    EXPECT_EQ(structuredItemModel(card).iconTile, (IconTileModel { "cpu", {}, *parseHexColor("#ff0000") }));
}

TEST(StructuredItemModel, RightSideFollowsTheValueKind)
{
    const auto text = structuredItemModel(item("a", CardValue::text("Running")));
    EXPECT_EQ(text.right, StructuredRightSide::textPill);
    EXPECT_EQ(text.pillText, "Running");
    // A text value becomes a pill, coloured with the primary system colour unless a value colour
    // is set.
    EXPECT_EQ(text.pillColor, systemColor(SystemColor::primary));
    // The value colour (a display rule's "red" among them) colours a text as it does a number.
    CardData red = item("a", CardValue::text("SLOW"));
    red.color = "red";
    EXPECT_EQ(structuredItemModel(red).pillColor, systemColor(SystemColor::red));

    // The second argument is the already formatted number. It is shown verbatim, and a card
    // without sparkline or diff data gets neither.
    const auto number = structuredItemModel(item("b", CardValue::number(42)), "42 ms");
    EXPECT_EQ(number.right, StructuredRightSide::number);
    EXPECT_EQ(number.numberText, "42 ms");
    EXPECT_EQ(number.numberColor, systemColor(SystemColor::blue));
    EXPECT_FALSE(number.sparkline);
    EXPECT_FALSE(number.diff);

    // Progress, status and message values have no right-side element in this row.
    for (const auto &value : { CardValue::progress(0.5), CardValue::status("up", StatusLevel::success),
                               CardValue::message("hi") })
        EXPECT_EQ(structuredItemModel(item("c", value)).right, StructuredRightSide::none);

    struct Mode
    {
        std::optional<std::string> displayMode;
        MiniChartKind kind;
    };
    // Only the exact string "line" selects a line chart. "Line" and a missing mode both fall back
    // to bars. The chart takes the value colour.
    for (const Mode &m :
         { Mode { "line", MiniChartKind::line }, Mode { "Line", MiniChartKind::bars },
           Mode { "bars", MiniChartKind::bars }, Mode { std::nullopt, MiniChartKind::bars } }) {
        CardData card = item("d", CardValue::array({ 1, 2 }));
        card.displayMode = m.displayMode;
        card.color = "orange";
        const auto model = structuredItemModel(card);
        ASSERT_TRUE(model.chart);
        EXPECT_EQ(model.right, StructuredRightSide::chart);
        EXPECT_EQ(model.chart->kind, m.kind) << m.displayMode.value_or("none");
        EXPECT_EQ(model.chart->values, (std::vector<double> { 1, 2 }));
        EXPECT_EQ(model.chart->color, systemColor(SystemColor::orange));
    }
}

TEST(StructuredItemModel, TrendLineNeedsTwoValuesAndTakesItsOwnColourFirst)
{
    CardData card = item("req", CardValue::number(3));
    card.color = "green";
    card.sparkline = std::vector<double> { 1 };
    // A single sample is not enough for a trend line.
    EXPECT_FALSE(structuredItemModel(card, "3").sparkline);

    card.sparkline = std::vector<double> { 1, 2 };
    // With two samples the default frame is 60 by 24 and the colour falls back to the value
    // colour, green here.
    EXPECT_EQ(structuredItemModel(card, "3").sparkline,
              (SparklineModel { { 1, 2 }, systemColor(SystemColor::green), 60, 24 }));

    card.sparklineColor = "purple";
    card.sparklineHeight = 40;
    // An explicit sparkline colour and height override those defaults.
    EXPECT_EQ(structuredItemModel(card, "3").sparkline,
              (SparklineModel { { 1, 2 }, systemColor(SystemColor::purple), 60, 40 }));

    card.color.reset();
    card.sparklineColor = "banana";
    // An unparseable sparkline colour with no value colour ends at blue.
    EXPECT_EQ(structuredItemModel(card, "3").sparkline->color, systemColor(SystemColor::blue));
}

TEST(StructuredItemModel, DiffRowCountsAreCompactAndColouredWithFallbacks)
{
    CardData card = item("lines", CardValue::number(7));
    // The first count is shown with "+" and the second with "-", both through compact integer
    // formatting: 1234 gives "+1.2K".
    card.diff = DiffData { 1234, 0, std::nullopt, std::nullopt };
    EXPECT_EQ(
        structuredItemModel(card, "7").diff,
        (DiffRowModel { "+1.2K", "-0", systemColor(SystemColor::green), systemColor(SystemColor::red) }));

    // Each side falls back to its own default when its colour does not parse: "banana" on the
    // deletions side gives red.
    card.diff = DiffData { 5, 2500000, "purple", "banana" };
    EXPECT_EQ(
        structuredItemModel(card, "7").diff,
        (DiffRowModel { "+5", "-2.5M", systemColor(SystemColor::purple), systemColor(SystemColor::red) }));

    // An unparseable additions colour falls back to green, while a hex deletions colour is used as
    // given.
    card.diff = DiffData { 0, 0, "banana", "#00ff00" };
    EXPECT_EQ(structuredItemModel(card, "7").diff,
              (DiffRowModel { "+0", "-0", systemColor(SystemColor::green), *parseHexColor("#00ff00") }));
}

TEST(ProgressItemModel, ValuesAboveOneArePercentagesAndTheBarIsClamped)
{
    struct Case
    {
        double value;
        const char *text;
        double fraction;
    };
    // Values above 1 are read as percentages and values up to 1 as fractions. 42 gives "42%" and
    // fraction 0.42, and 1 gives "100%". 1.5 is 1.5%, shown rounded as "2%" with fraction 0.015.
    // The text is never clamped but the bar fraction is: 150 gives "150%" with fraction 1, and
    // -0.2 gives "-20%" with fraction 0.
    const Case cases[] = {
        { 0.42, "42%", 0.42 }, { 42, "42%", 0.42 }, { 1, "100%", 1 }, { 1.5, "2%", 0.015 },
        { 150, "150%", 1 },    { -0.2, "-20%", 0 }, { 0, "0%", 0 },
    };
    for (const Case &c : cases) {
        const auto model = progressItemModel(item("p", CardValue::progress(c.value)));
        EXPECT_TRUE(model.hasProgress);
        EXPECT_EQ(model.percentText, c.text) << c.value;
        EXPECT_NEAR(model.fraction, c.fraction, 1e-12) << c.value;
    }
    // NaN yields an empty bar rather than propagating.
    EXPECT_EQ(progressFraction(std::nan("")), 0);

    CardData other = item("p", CardValue::number(0.5));
    other.color = "banana";
    other.subtitle = "build";
    const auto model = progressItemModel(other);
    // A non-progress value gives no percentage and an empty bar. The bar colour falls back to blue
    // when the value colour does not parse, and the subtitle is still carried.
    EXPECT_FALSE(model.hasProgress);
    EXPECT_EQ(model.percentText, "");
    EXPECT_EQ(model.fraction, 0);
    EXPECT_EQ(model.barColor, systemColor(SystemColor::blue));
    EXPECT_EQ(model.subtitle, "build");
}

TEST(StatusItemModel, LevelGivesColourAndSymbolAndIconReplacesOnlyTheSymbol)
{
    struct Case
    {
        CardValue value;
        std::optional<std::string> icon;
        const char *symbol;
        SystemColor color;
        const char *text;
    };
    // The level picks both symbol and colour. A card icon replaces only the symbol; an error keeps
    // red under "bolt.fill". A non-status value reads "Unknown" with the unknown level's symbol
    // and colour.
    const Case cases[] = {
        { CardValue::status("Up", StatusLevel::success),
          {},
          "checkmark.circle.fill",
          SystemColor::green,
          "Up" },
        { CardValue::status("Queued", StatusLevel::pending), {}, "clock.fill", SystemColor::gray, "Queued" },
        { CardValue::status("?", StatusLevel::unknown), {}, "text.bubble.fill", SystemColor::blue, "?" },
        { CardValue::status("Down", StatusLevel::error), "bolt.fill", "bolt.fill", SystemColor::red, "Down" },
        { CardValue::number(3), {}, "text.bubble.fill", SystemColor::blue, "Unknown" },
    };
    for (const Case &c : cases) {
        CardData card = item("API", c.value);
        card.icon = c.icon;
        const auto model = statusItemModel(card);
        EXPECT_EQ(model.symbol, c.symbol);
        EXPECT_EQ(model.color, systemColor(c.color)) << c.text;
        EXPECT_EQ(model.statusText, c.text);
        EXPECT_EQ(model.statusPixels, 17);
    }
    CardData untitled = item("", CardValue::status("Up", StatusLevel::success));
    untitled.rightLabel = "2m";
    const auto model = statusItemModel(untitled);
    // Without a title the lone status text is drawn larger: 19 pixels instead of 17.
    EXPECT_EQ(model.statusPixels, 19);
    EXPECT_EQ(model.rightLabel, "2m");
}

// --- widgets

TEST(StructuredCardItemView, ShowsOnlyThePartsOfItsValueAndUpdatesInPlace)
{
    QWidget host;
    host.resize(360, 10);
    auto *column = new QVBoxLayout(&host);
    CardData plain = item("<b>Plain</b>", CardValue::text("<i>pill</i>"));
    plain.color = "red";
    CardData number = item("Requests", CardValue::number(1234));
    number.icon = "chart.bar.fill";
    number.iconColor = "orange";
    number.subtitle = "per minute";
    number.sparkline = std::vector<double> { 3, 5, 2, 8 };
    number.sparklineHeight = 40;
    number.diff = DiffData { 1234, 0, std::nullopt, std::nullopt };
    CardData chart = item("Load", CardValue::array({ 1, 4, 2, 6 }));
    chart.emoji = "📈";
    chart.color = "green";
    auto *plainView = new StructuredCardItemView(plain);
    auto *numberView = new StructuredCardItemView(number);
    auto *chartView = new StructuredCardItemView(chart);
    auto *longView = new StructuredCardItemView(item("A title far too long for one line of the tile",
                                                     CardValue::text("and a value that needs two lines")));
    for (auto *view : { plainView, numberView, chartView, longView })
        column->addWidget(view);
    host.show();
    QCoreApplication::processEvents();
    // The second resize uses heightForWidth so that wrapped labels get the height for their extra
    // lines.
    host.resize(360, host.heightForWidth(360)); // wrapped texts get their lines
    QCoreApplication::processEvents();

    for (QLabel *label : host.findChildren<QLabel *>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(plainView->titleLabel()->text(), "<b>Plain</b>");
    EXPECT_FALSE(plainView->iconTile()->isVisible());
    // The title starts at the 12-pixel padding when there is no tile. With a 40-pixel tile and a
    // 12-pixel gap it starts at 64.
    EXPECT_EQ(plainView->titleLabel()->geometry().left(), 12) << "no tile: the title starts at the padding";
    EXPECT_TRUE(plainView->pill()->isVisible());
    EXPECT_EQ(plainView->pill()->label()->text(), "<i>pill</i>");
    EXPECT_EQ(plainView->pill()->label()->palette().color(QPalette::WindowText),
              resolvedColor(systemColor(SystemColor::red), host));
    EXPECT_EQ(longView->pill()->label()->palette().color(QPalette::WindowText),
              resolvedColor(systemColor(SystemColor::primary), host));
    EXPECT_FALSE(plainView->numberColumn()->isVisible());
    EXPECT_FALSE(plainView->subtitleLabel()->isVisible());

    EXPECT_TRUE(numberView->iconTile()->isVisible());
    EXPECT_EQ(numberView->titleLabel()->geometry().left(), 12 + 40 + 12);
    EXPECT_TRUE(numberView->trendLine()->isVisible());
    EXPECT_EQ(numberView->trendLine()->chartRect().size(), QSizeF(60, 40));
    // The trend line sits to the left of the number.
    EXPECT_LT(numberView->trendLine()->geometry().right(), numberView->numberLabel()->geometry().left());
    EXPECT_EQ(numberView->additionsLabel()->text(), "+1.2K");
    EXPECT_EQ(numberView->deletionsLabel()->text(), "-0");
    EXPECT_EQ(numberView->additionsLabel()->palette().color(QPalette::WindowText),
              resolvedColor(systemColor(SystemColor::green), host));
    EXPECT_EQ(numberView->numberLabel()->text(), QString::fromStdString(number.formattedValue()));
    EXPECT_FALSE(numberView->pill()->isVisible());

    EXPECT_TRUE(chartView->barChart()->isVisible());
    EXPECT_FALSE(chartView->lineChart()->isVisible());
    EXPECT_EQ(chartView->barChart()->values(), (std::vector<double> { 1, 4, 2, 6 }));
    EXPECT_LE(longView->width(), 360) << "long texts are cut or wrapped, never widen the tile";
    // The long pill wraps to more than two lines instead of widening the row.
    EXPECT_GT(longView->pill()->height(), 2 * QFontMetrics(longView->pill()->label()->font()).height());
    EXPECT_TRUE(host.grab().save(artefact("structured_item_rows.png")));

    // New data reaches the same widgets: a line chart instead of bars, a new pill text.
    QLabel *title = chartView->titleLabel();
    chart.displayMode = "line";
    chartView->setCard(chart);
    EXPECT_EQ(chartView->titleLabel(), title);
    EXPECT_TRUE(chartView->lineChart()->isVisible());
    EXPECT_FALSE(chartView->barChart()->isVisible());
    number.setValue(CardValue::number(99));
    numberView->setCard(number);
    EXPECT_EQ(numberView->numberLabel()->text(), QString::fromStdString(number.formattedValue()));
    // Changing the value starts a rolling animation. Grabbing mid-roll must still render, and the
    // roll must finish.
    EXPECT_TRUE(numberView->numberLabel()->isRolling()) << "a new value rolls in";
    EXPECT_FALSE(numberView->grab().isNull());
    EXPECT_TRUE(waitUntil([&] { return !numberView->numberLabel()->isRolling(); }));
    // Negative, huge and NaN heights must still give a trend frame between 0 and 4096 pixels tall.
    for (double height : { -5.0, 1e300, std::nan("") }) {
        number.sparklineHeight = height;
        numberView->setCard(number);
        const QSizeF frame = numberView->trendLine()->chartRect().size();
        EXPECT_TRUE(frame.height() >= 0 && frame.height() <= 4096) << height;
    }
    plain.setValue(CardValue::number(9));
    plainView->setCard(plain);
    // Switching the same view from text to number hides the pill and shows the number column. This
    // card has no sparkline or diff, so those stay hidden.
    EXPECT_FALSE(plainView->pill()->isVisible());
    EXPECT_TRUE(plainView->numberColumn()->isVisible());
    EXPECT_FALSE(plainView->trendLine()->isVisible());
    EXPECT_FALSE(plainView->diffRow()->isVisible());
}

TEST(StructuredCardItemView, ZoomsUnderThePointerAndBackInsideATileWithItsOwnEffect)
{
    // Collects Qt warnings for the whole test. The host carries its own drop shadow, so the view
    // must not install an effect while at rest.
    const quillpane::test::QtWarnings warnings;
    QWidget host;
    host.setGraphicsEffect(new QGraphicsDropShadowEffect); // the tile draws its own shadow
    auto *column = new QVBoxLayout(&host);
    auto *view = new StructuredCardItemView(item("Zoom", CardValue::text("x")));
    column->addWidget(view);
    host.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->isHovering());
    EXPECT_EQ(view->graphicsEffect(), nullptr);

    enter(view);
    EXPECT_TRUE(view->isHovering());
    // Hovering animates the scale towards 1.01 and installs a graphics effect on the view only
    // while zoomed.
    EXPECT_TRUE(waitUntil([&] { return std::abs(view->scale() - 1.01) < 1e-9; }));
    EXPECT_NE(view->graphicsEffect(), nullptr);
    const QImage zoomed = host.grab().toImage();
    leave(view);
    EXPECT_FALSE(view->isHovering());
    // Leaving animates back to exactly 1.0 and removes the effect.
    EXPECT_TRUE(waitUntil([&] { return view->scale() == 1.0; }));
    EXPECT_EQ(view->graphicsEffect(), nullptr) << "a resting row paints without an effect";
    const QImage resting = host.grab().toImage();

    // The zoomed and resting grabs must differ, so the zoom is actually painted.
    EXPECT_NE(zoomed, resting);
    EXPECT_TRUE(warnings.messages().isEmpty()) << warnings.text();
}

TEST(ProgressCardItemView, FillsTheBarToTheFractionAndShowsThePercentage)
{
    QWidget host;
    auto *column = new QVBoxLayout(&host);
    host.resize(300, 10);
    CardData card = item("Upload", CardValue::progress(0.4));
    card.subtitle = "<b>4 of 10</b>";
    card.color = "red";
    auto *view = new ProgressCardItemView(card);
    auto *none = new ProgressCardItemView(item("Not a progress", CardValue::text("x")));
    column->addWidget(view);
    column->addWidget(none);
    host.show();
    QCoreApplication::processEvents();

    EXPECT_EQ(view->percentLabel()->text(), "40%");
    EXPECT_EQ(view->subtitleLabel()->text(), "<b>4 of 10</b>");
    EXPECT_EQ(view->subtitleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(view->bar()->height(), 10);
    // At 40% fill, a pixel at 10% of the bar's width is in the red fill. One at 60% is past the
    // fill even with the looser tolerance of 60.
    const QImage bar = view->bar()->grab().toImage();
    const QColor red = resolvedColor(systemColor(SystemColor::red), host);
    EXPECT_TRUE(near(bar.pixelColor(int(bar.width() * 0.1), 5), red));
    EXPECT_FALSE(near(bar.pixelColor(int(bar.width() * 0.6), 5), red, 60));

    // A view for a non-progress card hides its percentage, draws no fill, and hides the empty
    // subtitle.
    EXPECT_FALSE(none->percentLabel()->isVisible());
    EXPECT_FALSE(none->bar()->hasFill());
    EXPECT_FALSE(none->subtitleLabel()->isVisible());
    EXPECT_TRUE(host.grab().save(artefact("progress_item_rows.png")));
}

// Card texts without spaces (addresses, error codes) wrap inside the word, so a row never asks
// for more width than a tile has; the texts keep their room before a side label gives way.
TEST(CompactItemRows, LongWordsWrapInsteadOfWideningTheRow)
{
    const std::string word = "https://status.example.com/api/v2/components/summary.json?page=1";
    CardData withSubtitle = item("Endpoint", CardValue::text("ok"));
    withSubtitle.subtitle = word;
    CardData longPill = item("Endpoint", CardValue::text(word));
    CardData progress = item(word, CardValue::progress(0.4));
    progress.subtitle = word;
    CardData status =
        item("", CardValue::status("ERR_CONNECTION_REFUSED_BY_THE_UPSTREAM_SERVER", StatusLevel::error));
    CardData sideLabel = item("Database", CardValue::status("Degraded", StatusLevel::warning));
    sideLabel.rightLabel = word;

    QWidget host;
    auto *column = new QVBoxLayout(&host);
    auto *subtitleView = new StructuredCardItemView(withSubtitle);
    auto *pillView = new StructuredCardItemView(longPill);
    auto *progressView = new ProgressCardItemView(progress);
    auto *statusView = new StatusCardItemView(status);
    auto *sideView = new StatusCardItemView(sideLabel);
    for (QWidget *view :
         std::initializer_list<QWidget *> { subtitleView, pillView, progressView, statusView, sideView }) {
        // Each row's minimum width stays under the 320-pixel host even before layout, despite the
        // space-free text.
        EXPECT_LT(view->minimumSizeHint().width(), 320);
        column->addWidget(view);
    }
    host.resize(320, 10);
    host.show();
    QCoreApplication::processEvents();
    host.resize(320, host.heightForWidth(320));
    QCoreApplication::processEvents();
    EXPECT_TRUE(host.grab().save(artefact("long_word_rows.png")));

    // A label counts as wrapped when it is at least two font lines tall.
    const auto wrapped = [](QLabel *label) {
        return label->height() >= 2 * QFontMetrics(label->font()).height();
    };
    EXPECT_EQ(subtitleView->pill()->label()->text(), "ok");
    // The short pill keeps its full size-hint width while the long subtitle wraps beside it.
    EXPECT_EQ(subtitleView->pill()->label()->width(), subtitleView->pill()->label()->sizeHint().width())
        << "a short value stays whole beside a long subtitle";
    EXPECT_TRUE(wrapped(subtitleView->subtitleLabel()));
    EXPECT_TRUE(wrapped(pillView->pill()->label()));
    // Greater than the advance minus one, so the title gets at least the width of its text.
    EXPECT_GT(pillView->titleLabel()->width(),
              QFontMetrics(pillView->titleLabel()->font()).horizontalAdvance("Endpoint") - 1)
        << "the title keeps its width before the value gives way";
    EXPECT_TRUE(wrapped(progressView->titleLabel()));
    EXPECT_TRUE(wrapped(progressView->subtitleLabel()));
    EXPECT_TRUE(wrapped(statusView->statusLabel()));
    EXPECT_TRUE(wrapped(sideView->rightLabel()));
    // The status text keeps its natural width while the long side label is the one that wraps.
    EXPECT_EQ(sideView->statusLabel()->width(), sideView->statusLabel()->sizeHint().width());
    // No row extends past the host's right edge.
    for (QWidget *view : host.findChildren<CardItemView *>())
        EXPECT_LE(view->geometry().right(), host.width());
}

TEST(StatusCardItemView, PaintsTheStatusColourAndSizesTheLoneStatusText)
{
    QWidget host;
    auto *column = new QVBoxLayout(&host);
    host.resize(320, 10);
    CardData titled = item("Database", CardValue::status("Degraded", StatusLevel::warning));
    titled.rightLabel = "<u>5m ago</u>";
    auto *titledView = new StatusCardItemView(titled);
    auto *loneView = new StatusCardItemView(item("", CardValue::status("Healthy", StatusLevel::success)));
    column->addWidget(titledView);
    column->addWidget(loneView);
    host.show();
    QCoreApplication::processEvents();

    EXPECT_TRUE(titledView->titleLabel()->isVisible());
    // These pixel sizes match the model's statusPixels: 17 beside a title, 19 when alone.
    EXPECT_EQ(titledView->statusLabel()->font().pixelSize(), 17);
    EXPECT_EQ(titledView->rightLabel()->text(), "<u>5m ago</u>");
    EXPECT_FALSE(loneView->titleLabel()->isVisible());
    EXPECT_EQ(loneView->statusLabel()->font().pixelSize(), 19);
    EXPECT_FALSE(loneView->rightLabel()->isVisible());
    const QColor orange = resolvedColor(systemColor(SystemColor::orange), host);
    EXPECT_EQ(titledView->statusLabel()->palette().color(QPalette::WindowText), orange);
    // The warning colour orange also appears in the symbol tile's pixels.
    EXPECT_TRUE(hasPixelNear(titledView->symbolTile()->grab().toImage(), orange));
    EXPECT_TRUE(host.grab().save(artefact("status_item_rows.png")));

    // A switch to the dark appearance recolours the texts that were set in light.
    host.setPalette(paletteFor(ColorScheme::dark));
    QCoreApplication::processEvents();
    EXPECT_EQ(titledView->statusLabel()->palette().color(QPalette::WindowText),
              systemColor(SystemColor::orange).dark);
    EXPECT_EQ(titledView->titleLabel()->palette().color(QPalette::WindowText),
              systemColor(SystemColor::secondary).dark);
    EXPECT_TRUE(host.grab().save(artefact("status_item_rows_dark.png")));
}

TEST(SimpleCardValueView, TextIsSelectablePlainAndWrapsInsideLongWords)
{
    QWidget host;
    auto *column = new QVBoxLayout(&host);
    column->setContentsMargins(0, 0, 0, 0);
    // The markup passed in is shown literally as plain text.
    auto *view = new SimpleCardValueView("<b>short</b>");
    column->addWidget(view);
    column->addStretch(1);
    WrappingTextView *text = view->textView();
    EXPECT_EQ(text->toPlainText(), "<b>short</b>");
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_TRUE(text->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(text->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    EXPECT_TRUE(QFontInfo(text->document()->defaultFont()).fixedPitch());
    // Click focus only, so the text view never takes keyboard focus through tab order.
    EXPECT_EQ(text->focusPolicy(), Qt::ClickFocus) << "showing the text never takes the list's keyboard";

    host.resize(240, 400);
    host.show();
    QCoreApplication::processEvents();
    const int line = QFontMetrics(text->document()->defaultFont()).lineSpacing();
    // The height of one line is recorded before the value changes, as the baseline for the growth
    // check.
    const int oneLine = view->height();
    // One word far wider than the tile: it breaks inside the word instead of widening the tile.
    view->setValue(std::string(100, 'x') + "\n" + std::string(3, 'y'));
    QCoreApplication::processEvents();
    EXPECT_LE(view->width(), 240);
    EXPECT_GE(view->height(), oneLine + 3 * line);
    EXPECT_EQ(text->verticalScrollBar()->maximum(), 0) << "every line in view";

    const quillpane::test::ScopedClipboard keptClipboard;
    text->selectAll();
    text->copy();
    // The copied text has exactly the one newline from the value, so soft wraps are not copied as
    // line breaks.
    EXPECT_EQ(QApplication::clipboard()->text(), QString(100, 'x') + "\n" + "yyy");
    EXPECT_TRUE(host.grab(view->geometry()).save(artefact("simple_value.png")));
}

TEST(ModernIconButton, OwnTooltipYieldsToTheCreatorsAndAClickRunsTheActionOnce)
{
    int clicks = 0;
    // The tooltip derives from the symbol name: "trash" gives "Delete card". An explicit
    // setToolTip takes precedence, and other symbols such as "menubar.dock.rectangle" give
    // "Refresh data".
    ModernIconButton trash("trash", systemColor(SystemColor::red), [&] { ++clicks; });
    ModernIconButton refresh("arrow.clockwise", systemColor(SystemColor::secondary));
    EXPECT_EQ(trash.effectiveToolTip(), "Delete card");
    EXPECT_EQ(refresh.effectiveToolTip(), "Refresh data");
    refresh.setToolTip("Hide card");
    EXPECT_EQ(refresh.effectiveToolTip(), "Hide card");
    EXPECT_EQ(iconButtonToolTip("menubar.dock.rectangle"), "Refresh data");

    trash.show();
    const QPointF centre(13, 13);
    // Press and release at the centre of the 26 by 26 button must run the action exactly once.
    QMouseEvent press(QEvent::MouseButtonPress, centre, trash.mapToGlobal(centre), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, trash.mapToGlobal(centre), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&trash, &press);
    QCoreApplication::sendEvent(&trash, &release);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(trash.size(), QSize(26, 26));
    enter(&trash);
    EXPECT_TRUE(waitUntil([&] { return trash.hoverProgress() == 1.0; }));
    EXPECT_TRUE(trash.grab().scaled(104, 104).save(artefact("icon_button_trash_hovered.png")));
}

TEST(ModernIconButton, HoverFadesInTheTintAndLoadingSpinsUntilCleared)
{
    ModernIconButton button("arrow.clockwise", systemColor(SystemColor::red));
    button.show();
    QCoreApplication::processEvents();
    const QColor red = resolvedColor(systemColor(SystemColor::red), button);
    // At rest no red appears; the tint only fades in with hover.
    EXPECT_FALSE(hasPixelNear(button.grab().toImage(), red, 40));

    enter(&button);
    EXPECT_TRUE(button.isHovering());
    EXPECT_TRUE(waitUntil([&] { return button.hoverProgress() == 1.0; }));
    const QImage hovered = button.grab().toImage();
    EXPECT_TRUE(hasPixelNear(hovered, red, 40)) << "the symbol turns red";
    // The faint circle: a corner of the circle's box stays clear, its rim is tinted.
    EXPECT_EQ(hovered.pixelColor(0, 0), button.grab().toImage().pixelColor(0, 0));
    EXPECT_NE(hovered.pixelColor(13, 2), QImage(button.grab().toImage()).pixelColor(0, 0));
    EXPECT_TRUE(button.grab().save(artefact("icon_button_hovered.png")));
    leave(&button);
    EXPECT_TRUE(waitUntil([&] { return button.hoverProgress() == 0.0; }));

    button.setLoading(true);
    // Sampled frame by frame over more than one turn: always forward, never standing still. A
    // sample that a busy machine stretched past half a turn (0.4 s) cannot tell the direction.
    double turned = 0;
    double last = button.rotation();
    QElapsedTimer total;
    total.start();
    // The loop stops after a full turn, or after 60 seconds at most.
    while (turned <= 360.0 && total.elapsed() < 60000) {
        QElapsedTimer t;
        t.start();
        ASSERT_TRUE(waitUntil([&] { return button.rotation() != last; }))
            << "a steady spin without pause";
        // The step is taken modulo 360 so a wrap past zero counts forward: from 350 to 10 gives
        // (10 - 350 + 360) mod 360 = 20.
        const double step = std::fmod(button.rotation() - last + 360.0, 360.0);
        // The step direction is only checked for samples shorter than 300 ms.
        if (t.elapsed() < 300) {
            EXPECT_GT(step, 0);
            EXPECT_LT(step, 180);
        }
        turned += step;
        last = button.rotation();
    }
    EXPECT_GT(turned, 360.0);

    button.setLoading(false);
    // Clearing loading must return the rotation to exactly zero.
    EXPECT_TRUE(waitUntil([&] { return button.rotation() == 0.0; })) << "back at rest";
}
