/*
 * Checks that fixedPitchFont gives a face that is really fixed pitch, at the asked pixel size and
 * weight, even when the system's fixed font is proportional.
 */
#include "ui/style/FixedPitchFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace quillpane {
namespace {

TEST(FixedPitchFont, ResolvesToAFixedPitchFaceAtTheAskedSize)
{
    // Run once more by ctest with a font configuration whose monospace alias is proportional.
    if (qEnvironmentVariableIsSet("QUILLPANE_MONOSPACE_IS_PROPORTIONAL")) {
        // Guards the second run: if the proportional font setup did not apply, the checks below
        // would pass for the wrong reason.
        ASSERT_FALSE(QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).fixedPitch())
            << "the font configuration of this run did not take";
    }
    const QFont font = fixedPitchFont(13, QFont::Medium);
    EXPECT_TRUE(QFontInfo(font).fixedPitch()) << QFontInfo(font).family().toStdString();
    EXPECT_EQ(font.pixelSize(), 13);
    EXPECT_EQ(font.weight(), QFont::Medium);
    const QFontMetrics metrics(font);
    EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("iiii")), metrics.horizontalAdvance(QStringLiteral("WWWW")));
}

} // namespace
} // namespace quillpane
