/*
 * Tests the header-and-body card item in two parts: the model function that turns a card's icon,
 * emoji and colour strings into a box kind, box text and two tints, and the widget that shows a
 * header above a full-width tinted body block. textItem builds a text-valued card, and
 * hasBlendNear searches a grabbed image for a colour blended over a known background. The widget
 * test shows two views in a white host, then checks label formats, geometry and painted tints. It
 * then swaps the value for a number and switches the palette to dark, checking the view after each
 * change.
 */
#include "ui/items/HeaderBodyCardItemView.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "support/Artefacts.h"

#include <cmath>

using namespace quillpane;
using quillpane::test::artefact;

namespace {

// Whether some pixel is `color` laid over the image's background at `alpha`.
bool hasBlendNear(const QImage &image, const QColor &color, double alpha, const QColor &background,
                  int tolerance = 12)
{
    // Blends one channel and rounds to the nearest integer. For example, channel 0 over a
    // background of 255 at alpha 0.2 gives lround(0 * 0.2 + 255 * 0.8) = 204.
    const auto mix = [&](int c, int b) {
        return int(std::lround(c * alpha + b * (1 - alpha)));
    };
    const QColor want(mix(color.red(), background.red()), mix(color.green(), background.green()),
                      mix(color.blue(), background.blue()));
    // Scans every pixel and returns on the first whose red, green and blue each lie within
    // tolerance of the expected blend. An image with no pixels returns false.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (std::abs(p.red() - want.red()) <= tolerance &&
                std::abs(p.green() - want.green()) <= tolerance &&
                std::abs(p.blue() - want.blue()) <= tolerance)
                return true;
        }
    return false;
}

// The title doubles as the id, so two cards built with the same title share an id.
CardData textItem(const std::string &title, const std::string &text)
{
    CardData card;
    card.id = title;
    card.title = title;
    card.setValue(CardValue::text(text));
    return card;
}

} // namespace

// Each row sets the four optional strings and gives the expected box kind, box text, box tint and
// body tint. An empty optional leaves that field unset on the card.
TEST(HeaderBodyModel, BoxAndTintsFollowIconEmojiAndColours)
{
    using Box = HeaderBodyModel::Box;
    const AdaptiveColor blue = systemColor(SystemColor::blue);
    const AdaptiveColor red = systemColor(SystemColor::red);
    const AdaptiveColor green = systemColor(SystemColor::green);
    const AdaptiveColor primary = systemColor(SystemColor::primary);
    const struct
    {
        std::optional<std::string> icon, emoji, iconColor, color;
        Box box;
        const char *boxText;
        AdaptiveColor boxTint, bodyTint;
    } cases[] = {
        { "server.rack", "🖥", {}, {}, Box::symbol, "server.rack", blue, primary }, // the symbol wins
        { {}, "🖥", {}, {}, Box::emoji, "🖥", blue, primary },
        { {}, {}, {}, {}, Box::none, "", blue, primary },
        { "bolt", {}, "no such colour", "red", Box::symbol, "bolt", red, red }, // falls back to color
        { "bolt", {}, "no such colour", "neither", Box::symbol, "bolt", blue, primary },
        { "bolt", {}, "green", "red", Box::symbol, "bolt", green, red }, // the body ignores iconColor
        { "bolt", {}, "green", {}, Box::symbol, "bolt", green, primary },
    };
    // Each row starts from a fresh text card, so fields set by an earlier row never carry over.
    for (const auto &c : cases) {
        CardData card = textItem("Deploy", "Body");
        card.icon = c.icon;
        card.emoji = c.emoji;
        card.iconColor = c.iconColor;
        card.color = c.color;
        // Labels any failure with the icon, iconColor and color of the row, using "-" for an unset
        // field.
        SCOPED_TRACE(c.icon.value_or("-") + " " + c.iconColor.value_or("-") + " " + c.color.value_or("-"));
        const HeaderBodyModel m = headerBodyModel(card);
        EXPECT_EQ(m.box, c.box);
        EXPECT_EQ(m.boxText, c.boxText);
        EXPECT_EQ(m.boxTint, c.boxTint);
        EXPECT_EQ(m.bodyTint, c.bodyTint);
        EXPECT_EQ(m.body, "Body");
    }

    // A number value has no body text, so body stays unset. An empty title and an empty subtitle
    // come back as empty strings.
    CardData number = textItem("", "");
    number.setValue(CardValue::number(3));
    number.subtitle = "";
    const HeaderBodyModel m = headerBodyModel(number);
    EXPECT_FALSE(m.body);
    EXPECT_EQ(m.title, "");
    EXPECT_EQ(m.subtitle, "");
}

TEST(HeaderBodyCardItemView, HeaderAboveAFullWidthTintedBody)
{
    // The title contains markup, so the plain-text check below shows that it is displayed
    // literally.
    CardData card = textItem("<b>Release</b> notes", "Short");
    card.subtitle = "v2.1";
    card.icon = "checkmark.circle.fill";
    card.iconColor = "green";
    card.color = "red";
    // No title, and a body of one 60-character word and one 400-character word. At the 340-pixel
    // width this needs many lines.
    CardData long_ = textItem("", std::string(60, 'x') + " " + std::string(400, 'y'));

    QWidget host;
    // A white window background makes the tint blends checked later predictable against Qt::white.
    host.setPalette(QPalette(Qt::black, Qt::white));
    host.setAutoFillBackground(true);
    auto *column = new QVBoxLayout(&host);
    auto *view = new HeaderBodyCardItemView(card);
    auto *wrapped = new HeaderBodyCardItemView(long_);
    column->addWidget(view);
    column->addWidget(wrapped);
    column->addStretch();
    host.resize(340, 520);
    host.show();
    // Lets layout and show take effect before any geometry is read.
    QCoreApplication::processEvents();

    // Every label in the host, the markup title included, must use plain text.
    for (QLabel *label : host.findChildren<QLabel *>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    EXPECT_EQ(view->titleLabel()->text(), "<b>Release</b> notes");
    EXPECT_TRUE(view->subtitleLabel()->isVisible());
    EXPECT_EQ(view->bodyLabel()->text(), "Short");
    // The block spans the view's width less its padding, even for a short text.
    QWidget *block = view->bodyLabel()->parentWidget();
    // 24 is the 12-pixel padding on each side, the same 12 the title starts at when there is no
    // box.
    EXPECT_EQ(block->width(), view->width() - 24);
    // A box pushes the title right; without one the title starts at the padding, and an
    // empty title still takes its line.
    EXPECT_EQ(view->titleLabel()->x(), 12 + 36 + 10);
    EXPECT_EQ(wrapped->titleLabel()->x(), 12);
    // The empty title still keeps at least one line of its font's height.
    EXPECT_GE(wrapped->titleLabel()->height(), QFontMetrics(wrapped->titleLabel()->font()).height());
    EXPECT_FALSE(wrapped->subtitleLabel()->isVisible());
    EXPECT_GT(wrapped->bodyLabel()->height(), 5 * QFontMetrics(wrapped->bodyLabel()->font()).lineSpacing());

    // Green box at 20 %, red block at 8 % over the white background.
    const QImage image = host.grab(view->geometry()).toImage();
    // The green from iconColor tints the box at 20 %, and the red from color tints the body block
    // at 8 %, both over white.
    EXPECT_TRUE(hasBlendNear(image, resolvedColor(systemColor(SystemColor::green), *view), 0.2, Qt::white));
    EXPECT_TRUE(hasBlendNear(image, resolvedColor(systemColor(SystemColor::red), *view), 0.08, Qt::white));
    EXPECT_TRUE(host.grab().save(artefact("header_body_item.png")));

    // Another kind of value drops the body in place.
    CardData number = card;
    number.setValue(CardValue::number(4));
    // The same view object takes the new card, so the block pointer read earlier still refers to
    // its body block.
    view->setCard(number);
    QCoreApplication::processEvents();
    EXPECT_FALSE(block->isVisible());
    EXPECT_TRUE(view->titleLabel()->isVisible());

    // A switch to dark repaints the texts in their dark values.
    host.setPalette(paletteFor(ColorScheme::dark));
    QCoreApplication::processEvents();
    EXPECT_EQ(view->titleLabel()->palette().color(QPalette::WindowText),
              systemColor(SystemColor::primary).dark);
    EXPECT_EQ(wrapped->subtitleLabel()->palette().color(QPalette::WindowText),
              systemColor(SystemColor::secondary).dark);
}
