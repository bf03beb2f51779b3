/*
 * Tests the compact card cell at three levels: the gauge ring's text and geometry, the
 * CompactCellModel that turns a CardData into symbol, value, colour and change fields, and the
 * CompactCardItemView widget that shows that model. Pure functions are checked with tables. Widget
 * tests place cells in a host, show it and process events so layout runs, then inspect child
 * labels, tooltips and grabbed pixels. Model colours are compared as AdaptiveColor values, while
 * painted ones are first resolved against the widget. Several tests save images through artefact
 * for checking by eye.
 */
#include "ui/items/CompactCardItemView.h"

#include "ui/style/SymbolCatalog.h"
#include "ui/style/StatusStyle.h"

#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QToolTip>
#include <QImage>
#include <QLabel>
#include <QPainter>

#include <gtest/gtest.h>

#include "support/Artefacts.h"

#include <cmath>
#include <optional>

using namespace quillpane;
using quillpane::test::artefact;
using quillpane::test::hasPixelNear;

namespace {

// The title doubles as the id, so each test card is told apart by its title alone.
CardData item(const std::string &title, CardValue value)
{
    CardData card;
    card.id = title;
    card.title = title;
    card.setValue(std::move(value));
    return card;
}

// Leaves min, max and unit unset unless given; in the cases below an unset range acts as 0 to 100,
// e.g. gauge(72) gives 72% and trim 0.15 + 0.7 * 0.72.
GaugeData gauge(double value, std::optional<double> max = {}, std::optional<double> min = {},
                std::optional<std::string> unit = {})
{
    GaugeData data;
    data.value = value;
    data.max = max;
    data.min = min;
    data.unit = std::move(unit);
    return data;
}

// Unset previous and delta leave the change for the model to derive, and unset invert behaves like
// false in the table below.
MetricDeltaData metric(double current, std::optional<double> previous, std::optional<double> delta,
                       std::optional<std::string> format = {}, std::optional<bool> invert = {})
{
    MetricDeltaData data;
    data.current = current;
    data.previous = previous;
    data.delta = delta;
    data.format = std::move(format);
    data.invertColors = invert;
    return data;
}

// Expected model colours; the pixel checks instead pass them through resolvedColor against a shown
// widget.
const AdaptiveColor kPrimary = systemColor(SystemColor::primary);
const AdaptiveColor kGreen = systemColor(SystemColor::green);
const AdaptiveColor kRed = systemColor(SystemColor::red);
const AdaptiveColor kBlue = systemColor(SystemColor::blue);

} // namespace

TEST(CompactGaugeView, TextAndArcFollowTheValueWithinMinAndMax)
{
    const struct
    {
        GaugeData data;
        const char *text;
        double trimTo;
        bool arcDrawn;
    } cases[] = {
        { gauge(30, 60), "50%", 0.5, true }, // arc ends at the top of the ring
        { gauge(120), "120%", 0.99, true }, // past the track's end (0.85)
        { gauge(500), "500%", 1.0, true }, // cut at the end of the circle
        { gauge(50, 50, 50), "0%", 0.15, false }, // empty span
        { gauge(5, 0, 10), "0%", 0.15, false }, // negative span
        { gauge(72, {}, {}, "GB"), "72GB", 0.15 + 0.7 * 0.72, true },
        { gauge(72.6, 200, {}, " MB"), "73 MB", 0.15 + 0.7 * 0.363, true },
        { gauge(0), "0%", 0.15, false }, // at the minimum: nothing
        { gauge(-20), "-20%", 0.15 - 0.14, false }, // below it: nothing either
        { gauge(15, 20, 10), "50%", 0.5, true },
    };
    // The trim maps the value onto the track's 0.15 to 0.85 share of the circle: to = 0.15 + 0.7 *
    // (value - min) / (max - min), e.g. 30 of 60 gives 0.5. Above max it keeps growing until
    // capped at 1.0, so 120 gives 0.99 and 500 gives 1.0. An empty or inverted span shows 0% and
    // no advance. A unit replaces the percent sign with the rounded raw value, 72.6 becoming 73
    // MB. A trim not past 0.15 draws no arc.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CompactGaugeView::valueText(c.data), c.text);
        const RingTrim trim = CompactGaugeView::valueTrim(c.data);
        EXPECT_DOUBLE_EQ(trim.from, 0.15);
        EXPECT_NEAR(trim.to, c.trimTo, 1e-12);
        EXPECT_EQ(CompactGaugeView::arcFor(trim).has_value(), c.arcDrawn);
    }
}

TEST(CompactGaugeView, RingIsOpenAtTheBottom)
{
    // The track runs clockwise from the lower left (-144 degrees) over the top to the lower
    // right: 252 degrees with the 108-degree gap centred at the bottom (-90).
    const auto track = CompactGaugeView::arcFor({ 0.15, 0.85 });
    // Trim 0 sits at the bottom, -90 degrees, and trim t lies 360 * t degrees clockwise from it:
    // 0.15 gives -90 - 54 = -144, and the 0.7 span gives a sweep of -252.
    ASSERT_TRUE(track);
    EXPECT_DOUBLE_EQ(track->startDegrees, -144);
    EXPECT_DOUBLE_EQ(track->sweepDegrees, -252);
    // Half way lands straight up (90 degrees counter-clockwise from three o'clock).
    const auto half = CompactGaugeView::arcFor(CompactGaugeView::valueTrim(gauge(30, 60)));
    ASSERT_TRUE(half);
    // Adding 720 before fmod keeps the angle positive: -144 - 126 = -270, plus 720 is 450, which
    // reduces to 90.
    EXPECT_DOUBLE_EQ(std::fmod(half->startDegrees + half->sweepDegrees + 360 * 2, 360), 90);
    // A NaN end yields no arc at all rather than an arc with an undefined sweep.
    EXPECT_FALSE(CompactGaugeView::arcFor({ 0.15, std::nan("") }));
    EXPECT_DOUBLE_EQ(CompactGaugeView::maxTextWidth(50, 5), 32);
}

TEST(CompactCellModel, SymbolAndValueByKind)
{
    using Symbol = CompactCellModel::Symbol;
    using Value = CompactCellModel::Value;

    // The full text reaches the model unshortened; fitting it to the cell is left to the view.
    CardData plain = item("Plain", CardValue::text("A very long text value that does not fit"));
    CompactCellModel m = compactCellModel(plain);
    EXPECT_EQ(m.symbolKind, Symbol::none);
    EXPECT_EQ(m.valueKind, Value::text);
    EXPECT_EQ(m.valueText, "A very long text value that does not fit");
    EXPECT_EQ(m.valueColor, systemColor(SystemColor::primary));
    // A named item colour recolours plain text, replacing the primary default.
    CardData redText = plain;
    redText.color = "red";
    EXPECT_EQ(compactCellModel(redText).valueColor, kRed);

    // The symbol's colour: iconColor, else color, else blue; icon wins over emoji.
    CardData withIcon = plain;
    withIcon.icon = "bolt";
    withIcon.emoji = "⚡";
    EXPECT_EQ(compactCellModel(withIcon).symbolKind, Symbol::symbol);
    EXPECT_EQ(compactCellModel(withIcon).symbolColor, kBlue);
    withIcon.color = "red";
    EXPECT_EQ(compactCellModel(withIcon).symbolColor, kRed);
    // An icon colour name that does not resolve is ignored, and the item colour still applies.
    withIcon.iconColor = "no such colour";
    EXPECT_EQ(compactCellModel(withIcon).symbolColor, kRed);
    withIcon.iconColor = "green";
    EXPECT_EQ(compactCellModel(withIcon).symbolColor, kGreen);
    withIcon.icon.reset();
    EXPECT_EQ(compactCellModel(withIcon).symbolKind, Symbol::emoji);
    EXPECT_EQ(compactCellModel(withIcon).symbol, "⚡");

    // A number has the item's colour, else the primary one.
    CardData number = item("Count", CardValue::number(1234));
    // The second argument is the already formatted number text, which the model takes as is.
    m = compactCellModel(number, "1,234");
    EXPECT_EQ(m.valueKind, Value::number);
    EXPECT_EQ(m.valueText, "1,234");
    EXPECT_EQ(m.valueColor, kPrimary);
    number.color = "green";
    EXPECT_EQ(compactCellModel(number, "1,234").valueColor, kGreen);

    CardData ring = item("Disk", CardValue::gauge(gauge(72, {}, {}, "GB")));
    EXPECT_EQ(compactCellModel(ring).valueKind, Value::gauge);
    EXPECT_EQ(compactCellModel(ring).valueColor, kPrimary);
    ring.color = "orange";
    EXPECT_EQ(compactCellModel(ring).valueColor, systemColor(SystemColor::orange));

    // The status text passes through unchanged while the level picks symbol and colour: warning
    // gives the orange triangle, unknown the blue bubble.
    m = compactCellModel(item("State", CardValue::status("Degraded", StatusLevel::warning)));
    EXPECT_EQ(m.valueKind, Value::status);
    EXPECT_EQ(m.valueText, "Degraded");
    EXPECT_EQ(m.valueSymbol, "exclamationmark.triangle.fill");
    EXPECT_EQ(m.valueColor, systemColor(SystemColor::orange));
    m = compactCellModel(item("State", CardValue::status("Hmm", StatusLevel::unknown)));
    EXPECT_EQ(m.valueSymbol, "text.bubble.fill");
    EXPECT_EQ(m.valueColor, kBlue);

    m = compactCellModel(item("Note", CardValue::message("one\ntwo\nthree")));
    EXPECT_EQ(m.valueKind, Value::message);
    EXPECT_EQ(m.valueText, "one\ntwo\nthree");

    // Kinds the cell has no short form for show the symbol and title only.
    for (const CardValue &other :
         { CardValue::timer({}), CardValue::avatarGroup({}), CardValue::progress(0.5) }) {
        // Timer, avatar group and progress values get no value form here, so only the icon and
        // title remain.
        CardData card = item("Other", other);
        card.icon = "clock";
        m = compactCellModel(card);
        EXPECT_EQ(m.valueKind, Value::none);
        EXPECT_EQ(m.symbolKind, Symbol::symbol);
        EXPECT_EQ(m.title, "Other");
    }
}

TEST(CompactCellModel, MetricDeltaChangeArrowTextAndColour)
{
    const struct
    {
        MetricDeltaData data;
        const char *current;
        const char *arrow;
        const char *change;
        AdaptiveColor color;
    } cases[] = {
        { metric(1500, 1000, {}), "1.5K", "arrow.up", "500", kGreen },
        { metric(1500, 1000, {}, {}, true), "1.5K", "arrow.up", "500", kRed },
        { metric(1500, 1000, 0.0), "1.5K", "minus", "0", kGreen }, // delta wins over previous
        { metric(0.42, {}, -0.05, "percent"), "42%", "arrow.down", "5%", kRed },
        { metric(0.42, {}, -0.05, "percent", true), "42%", "arrow.down", "5%", kGreen },
        { metric(7, {}, {}), "7", "minus", "0", kGreen }, // no change given: 0
        { metric(800, 1000, {}), "800", "arrow.down", "200", kRed },
        { metric(800, 1000, {}, {}, false), "800", "arrow.down", "200", kRed },
    };
    // The change is delta when given, else current minus previous, else 0, shown without its sign
    // next to an up, down or minus arrow. A rise or zero change is green and a fall red, with
    // invertColors swapping them. Format percent shows 0.42 as 42%, and 1500 is shortened to 1.5K.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.current) + " " + c.arrow + " " + c.change);
        const CompactCellModel m = compactCellModel(item("Revenue", CardValue::metricDelta(c.data)));
        EXPECT_EQ(m.valueKind, CompactCellModel::Value::metricDelta);
        EXPECT_EQ(m.valueText, c.current);
        EXPECT_EQ(m.valueSymbol, c.arrow);
        EXPECT_EQ(m.changeText, c.change);
        EXPECT_EQ(m.changeColor, c.color);
    }
}

TEST(CompactCellModel, EverySymbolTheCellDerivesIsDrawn)
{
    std::vector<std::string> names;
    // Gathers the symbol of every status level plus the three arrow names, so any name the model
    // can derive but the catalog cannot paint fails here.
    for (StatusLevel level : { StatusLevel::success, StatusLevel::warning, StatusLevel::error,
                               StatusLevel::info, StatusLevel::pending, StatusLevel::unknown })
        names.push_back(compactCellModel(item("S", CardValue::status("s", level))).valueSymbol);
    for (double delta : { 1.0, -1.0, 0.0 })
        names.push_back(
            compactCellModel(item("M", CardValue::metricDelta(metric(1, {}, delta)))).valueSymbol);
    // One 48-pixel square tile per symbol, each painted 4 pixels in from its edges; the strip is
    // saved for viewing by eye.
    QImage strip(48 * int(names.size()), 48, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::white);
    QPainter painter(&strip);
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_TRUE(
            SymbolCatalog::paint(painter, QRectF(48.0 * double(i) + 4, 4, 40, 40), names[i], Qt::black))
            << names[i];
    painter.end();
    EXPECT_TRUE(strip.save(artefact("compact_cell_symbols.png")));
}

TEST(CompactCardItemView, CellsShowTheirKindsInPlainTextWithinTheirHeight)
{
    // The markup in the title lets the check below prove every label shows it as literal text.
    CardData text = item("<b>Host</b>", CardValue::text("a-very-long-hostname-that-never-fits.example.org"));
    text.icon = "checkmark.circle.fill";
    text.color = "green";
    CardData message = item("Note", CardValue::message("first line\nsecond line\nthird line"));
    message.emoji = "📝";
    CardData ring = item("Disk", CardValue::gauge(gauge(30, 60)));
    ring.color = "purple";
    CardData delta = item("Revenue", CardValue::metricDelta(metric(1500, 1000, {})));
    CardData status = item("API", CardValue::status("Down", StatusLevel::error));
    CardData number = item("Count", CardValue::number(42));
    number.color = "blue";

    QWidget host;
    auto *grid = new QGridLayout(&host);
    std::vector<CompactCardItemView *> cells;
    int i = 0;
    // Six cells in a three-by-two grid, each about 130 by 120 pixels; show and processEvents let
    // layout run before any size is read.
    for (const CardData &card : { text, message, ring, delta, status, number }) {
        cells.push_back(new CompactCardItemView(card));
        grid->addWidget(cells.back(), i / 3, i % 3);
        ++i;
    }
    host.resize(3 * 130, 2 * 120);
    host.show();
    QCoreApplication::processEvents();

    // Each cell keeps the fixed kHeight whatever its kind or content.
    for (CompactCardItemView *cell : cells)
        EXPECT_EQ(cell->height(), CompactCardItemView::kHeight);
    for (QLabel *label : host.findChildren<QLabel *>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();

    const auto shownLabel = [](QWidget *cell, const QString &text) -> QLabel * {
        for (QLabel *label : cell->findChildren<QLabel *>())
            if (label->isVisible() && label->text() == text)
                return label;
        return nullptr;
    };
    // The long text stays on one line; the three-line message is given two.
    QLabel *long_ = shownLabel(cells[0], QString::fromStdString(text.value.get<CardValueType::text>()));
    ASSERT_TRUE(long_);
    // One font line high means the long text is neither wrapped nor given extra rows.
    EXPECT_EQ(long_->height(), QFontMetrics(long_->font()).height());
    QLabel *note = shownLabel(cells[1], "first line\nsecond line\nthird line");
    ASSERT_TRUE(note);
    // heightForWidth at the label's own width caps the three-line message at two line spacings.
    EXPECT_EQ(note->heightForWidth(note->width()), 2 * QFontMetrics(note->font()).lineSpacing());
    EXPECT_TRUE(shownLabel(cells[1], "📝"));
    EXPECT_TRUE(shownLabel(cells[3], "1.5K"));
    EXPECT_TRUE(shownLabel(cells[3], "500"));
    EXPECT_TRUE(shownLabel(cells[4], "Down"));
    EXPECT_TRUE(shownLabel(cells[5], "42"));

    const CompactGaugeView *gaugeView = cells[2]->findChild<CompactGaugeView *>();
    ASSERT_TRUE(gaugeView);
    EXPECT_TRUE(gaugeView->isVisible());
    // Cells of other kinds still hold a gauge child, but keep it hidden.
    EXPECT_EQ(cells[0]->findChild<CompactGaugeView *>()->isVisible(), false);

    // The painted colours: the green symbol, the purple arc, the green change, the red status.
    EXPECT_TRUE(hasPixelNear(cells[0]->grab().toImage(), resolvedColor(kGreen, *cells[0])));
    EXPECT_TRUE(
        hasPixelNear(cells[2]->grab().toImage(), resolvedColor(systemColor(SystemColor::purple), *cells[2])));
    EXPECT_TRUE(hasPixelNear(cells[3]->grab().toImage(), resolvedColor(kGreen, *cells[3])));
    EXPECT_TRUE(hasPixelNear(cells[4]->grab().toImage(), resolvedColor(kRed, *cells[4])));
    EXPECT_FALSE(hasPixelNear(cells[5]->grab().toImage(), resolvedColor(kRed, *cells[5])));
    EXPECT_TRUE(host.grab().save(artefact("compact_cells.png")));
}

TEST(CompactCardItemView, NewDataUpdatesTheCellInPlace)
{
    CompactCardItemView cell(item("Count", CardValue::number(1)));
    cell.resize(130, CompactCardItemView::kHeight);
    cell.show();
    QCoreApplication::processEvents();
    // Snapshot of the child widgets; setCard must keep exactly these, rebuilding nothing, while
    // the model and visible texts switch to the new card.
    const QList<QWidget *> before = cell.findChildren<QWidget *>();

    cell.setCard(item("State", CardValue::status("OK", StatusLevel::success)));
    QCoreApplication::processEvents();
    EXPECT_EQ(cell.findChildren<QWidget *>(), before);
    EXPECT_EQ(cell.model().valueKind, CompactCellModel::Value::status);
    for (QLabel *label : cell.findChildren<QLabel *>()) {
        if (label->isVisible()) {
            EXPECT_TRUE(label->text() == "State" || label->text() == "OK") << label->text().toStdString();
        }
    }
    // The new status must now be painted in green.
    EXPECT_TRUE(hasPixelNear(cell.grab().toImage(), resolvedColor(kGreen, cell)));
}

TEST(CompactCardItemView, FitOneLineShrinksToTheMinimumScaleThenCutsTheEnd)
{
    QFont font;
    font.setPixelSize(18);
    font.setBold(true);
    // The width of seven digits at full size is the unit the case widths are based on.
    const int full = QFontMetrics(font).horizontalAdvance(QStringLiteral("1234567"));
    struct Case
    {
        QString text;
        int width;
        bool shrinks;
        bool elided;
    };
    const Case cases[] = {
        { "42", full, false, false },
        { "1234567", full, false, false }, // exactly fits
        { "1234567", full * 3 / 4, true, false },
        { "12345678901234567890", full, true, true },
        { "12345678901234567890", 0, true, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " in " + std::to_string(c.width));
        // Each fitted line stays within the width and never goes below ceil(18 *
        // kNumberMinimumScale) pixels. It keeps its text unless shrinking alone cannot make it
        // fit, and a width of 0 forces both shrinking and cutting.
        const FittedLine line = fitOneLine(c.text, font, c.width, CompactCardItemView::kNumberMinimumScale);
        EXPECT_EQ(line.font.pixelSize() < 18, c.shrinks);
        EXPECT_GE(line.font.pixelSize(), int(std::ceil(18 * CompactCardItemView::kNumberMinimumScale)));
        EXPECT_EQ(line.elided, c.elided);
        EXPECT_LE(QFontMetrics(line.font).horizontalAdvance(line.text), std::max(c.width, 0) + 0);
        if (c.elided && !line.text.isEmpty()) {
            // Cut at the end only: what is left is the text's beginning.
            EXPECT_TRUE(line.text.endsWith(QChar(0x2026))) << line.text.toStdString();
            // chopped(1) drops the trailing ellipsis, so what is left must be a prefix of the
            // original text.
            EXPECT_TRUE(c.text.startsWith(line.text.chopped(1))) << line.text.toStdString();
        }
        if (!c.elided) {
            EXPECT_EQ(line.text, c.text);
        }
    }
}

TEST(CompactCardItemView, ALongNumberIsCutAtItsEndAndCutTextsShowThemselvesAsTooltips)
{
    QWidget host;
    auto *row = new QHBoxLayout(&host);
    row->setContentsMargins(0, 0, 0, 0);
    auto *longCell = new CompactCardItemView(
        item("A name far too long for a cell of this grid", CardValue::number(12345678901.0)));
    auto *shortCell = new CompactCardItemView(item("Count", CardValue::number(42)));
    row->addWidget(longCell);
    row->addWidget(shortCell);
    // Two cells of about 110 pixels each, too narrow for the long title or the eleven-digit number
    // to show whole.
    host.resize(2 * 110, CompactCardItemView::kHeight);
    host.show();
    QCoreApplication::processEvents();

    const auto visibleLabels = [](QWidget *cell) {
        QList<QLabel *> shown;
        for (QLabel *label : cell->findChildren<QLabel *>())
            if (label->isVisible() && !label->text().isEmpty())
                shown << label;
        return shown;
    };
    const auto toolTipOf = [](QLabel *label) {
        // Hiding first keeps a tooltip left over from an earlier label from counting; a synthetic
        // help event at the label's centre then asks this label for its own.
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, label->rect().center(), label->mapToGlobal(label->rect().center()));
        QCoreApplication::sendEvent(label, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    const QList<QLabel *> longLabels = visibleLabels(longCell);
    ASSERT_EQ(longLabels.size(), 2); // the title and the number
    // A cut label must offer a tooltip equal to its text, while the whole labels in the short cell
    // must not.
    for (QLabel *label : longLabels)
        EXPECT_EQ(toolTipOf(label), label->text()) << "cut, so the whole text shows on hover";
    for (QLabel *label : visibleLabels(shortCell))
        EXPECT_NE(toolTipOf(label), label->text()) << "shown whole: no tooltip";
    QToolTip::hideText();

    // The number's ink starts at its own left margin instead of being clipped there: the first
    // digit shows.
    QLabel *number = longLabels[0]->font().pixelSize() > longLabels[1]->font().pixelSize() ? longLabels[0]
                                                                                             : longLabels[1];
    const QImage ink = number->grab().toImage();
    // Scans columns left to right for the first opaque pixel darker than mid-grey; left stays at
    // the image width when no such pixel exists.
    int left = ink.width();
    for (int x = 0; x < ink.width() && left == ink.width(); ++x)
        for (int y = 0; y < ink.height(); ++y)
            if (qAlpha(ink.pixel(x, y)) && ink.pixelColor(x, y).lightness() < 128) {
                left = x;
                break;
            }
    // A first ink column of 0 would mean the first glyph runs into the label's left edge.
    EXPECT_GT(left, 0) << "clipped at the left";
    EXPECT_TRUE(host.grab().save(artefact("compact_long_number.png")));
}
