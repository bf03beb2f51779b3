/*
 * Checks the settings card and its header: the header shows its text upper-cased as plain text in
 * a smaller demi-bold font, and the card, laid out under a header in a light and a dark palette,
 * insets its content by kPadding and paints the control background, with each grab saved as an
 * artefact.
 */
#include "ui/widgets/SettingsCard.h"
#include "ui/widgets/SettingsCardHeader.h"
#include "ui/style/CardColors.h"
#include "ui/style/ThemeManager.h"

#include "support/Artefacts.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace quillpane;
using quillpane::test::artefact;
using quillpane::test::hasPixelNear;

TEST(SettingsCard, HeaderIsUpperCasedPlainText)
{
    const SettingsCardHeader header(QStringLiteral("Enabled <b>Agents</b> & ß"));
    // Markup stays as literal characters, and ß upper-cases to the two letters SS, so the shown
    // text is longer than the input.
    EXPECT_EQ(header.shownText(), QStringLiteral("ENABLED <B>AGENTS</B> & SS"));
    // The default point size scaled by 11/13: a 13 pt default gives 11 pt.
    EXPECT_DOUBLE_EQ(header.font().pointSizeF(), QFont().pointSizeF() * 11 / 13);
    EXPECT_EQ(header.font().weight(), QFont::DemiBold);
}

// The card pads its content by 16 on every side and fills with the control background in both
// schemes; the header sits above it.
TEST(SettingsCard, PaintsInLightAndDark)
{
    for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
        QWidget host;
        host.setPalette(paletteFor(scheme));
        host.setAutoFillBackground(true);
        auto *column = new QVBoxLayout(&host);
        column->setSpacing(12);
        column->addWidget(new SettingsCardHeader(QStringLiteral("Enabled Agents")));
        auto *content = new QLabel(QStringLiteral("Claude Code"));
        auto *card = new SettingsCard(content);
        column->addWidget(card);
        host.resize(320, 120);
        host.show();
        QApplication::processEvents();

        EXPECT_EQ(card->content(), content);
        EXPECT_EQ(content->geometry().topLeft(), QPoint(SettingsCard::kPadding, SettingsCard::kPadding));
        const QImage image = host.grab().toImage();
        const bool dark = scheme == ColorScheme::dark;
        EXPECT_TRUE(image.save(artefact(dark ? "settings_card_dark.png" : "settings_card_light.png")));
        const QColor fill = systemColor(SystemColor::controlBackground).resolved(scheme);
        // Sampled 8 pixels in from the card's right edge at half its height, away from the label
        // on the left, where only the fill should show.
        const QPoint inside = card->geometry().topLeft() + QPoint(card->width() - 8, card->height() / 2);
        const QColor got = image.pixelColor(inside);
        EXPECT_NEAR(got.red(), fill.red(), 3) << (dark ? "dark" : "light");
        EXPECT_NEAR(got.green(), fill.green(), 3);
        EXPECT_TRUE(hasPixelNear(image, systemColor(SystemColor::secondary).resolved(scheme), 60));
    }
}
