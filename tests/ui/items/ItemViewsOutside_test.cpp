#include "ui/style/SymbolCatalog.h"

#include <gtest/gtest.h>

namespace quillpane {
namespace {

TEST(ItemViewSymbols, EveryFixedSymbolOfTheViewsIsDrawn)
{
    for (const char *name : { "chevron.left.forwardslash.chevron.right", "checkmark", "doc.on.doc", "photo",
                              "exclamationmark.triangle", "link", "arrow.up.right.square", "arrow.up.right",
                              "list.bullet", "map", "mappin", "qrcode" }) {
        ASSERT_TRUE(SymbolCatalog::contains(name)) << name;
        const QImage image = SymbolCatalog::image(name, 32, Qt::black);
        int painted = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                painted += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        EXPECT_GT(painted, 32 * 32 / 10) << name;
        EXPECT_LT(painted, 32 * 32 * 9 / 10) << name;
    }
}

} // namespace
} // namespace quillpane
