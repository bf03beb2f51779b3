// The README's examples of the two kinds that draw a bar (progress, pipeline) draw it part
// filled, as the example's figure means: a fraction where the view reads one, not a full bar.

#include "model/CardData.h"
#include "model/Json.h"
#include "model/records/PushData.h"
#include "ui/items/CompactItemModels.h"
#include "ui/items/ListItemModels.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

using namespace quillpane;

namespace {

// The card item the README's example `value` of `kind` makes.
CardData readmeExample(const std::string &kind)
{
    std::ifstream file(QUILLPANE_TEST_DATA "/../../README.md");
    std::stringstream text;
    text << file.rdbuf();
    const std::string row = "| `" + kind + "` | `";
    const std::string readme = text.str();
    const std::size_t at = readme.find(row);
    EXPECT_NE(at, std::string::npos) << kind;
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + row.size();
    const std::string value = readme.substr(start, readme.find("` |", start) - start);
    Json body = { { "items", Json::array({ { { "type", kind }, { "title", "T" }, { "value", json::parse(value) } } }) } };
    return PushData::fromText(json::dump(body)).toCardItems(false, std::nullopt, std::nullopt).at(0);
}

} // namespace

TEST(ReadmeProgressBars, TheExamplesDrawAPartBar)
{
    const ProgressItemModel progress = progressItemModel(readmeExample("progress"));
    EXPECT_GT(progress.fraction, 0.0);
    EXPECT_LT(progress.fraction, 1.0);

    const PipelineItemModel pipeline = pipelineItemModel(readmeExample("pipeline"));
    ASSERT_FALSE(pipeline.rows.empty());
    ASSERT_TRUE(pipeline.rows[0].progress);
    EXPECT_GT(*pipeline.rows[0].progress, 0.0);
    EXPECT_LT(*pipeline.rows[0].progress, 1.0);
}
