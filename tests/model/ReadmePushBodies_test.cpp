// The README's table of push bodies, one per item kind, read by the real push decoder: every
// kind is there once, and everything an example says reaches the card item (a misspelt key
// would be dropped silently and the user left with an empty item).

#include "model/CardData.h"
#include "model/CardValueType.h"
#include "model/Json.h"
#include "model/StatusLevel.h"
#include "model/records/PushData.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <variant>

using namespace quillpane;

namespace {

using Leaf = std::variant<std::string, double>;

// Strings and numbers anywhere in `value`; keys and flags are left out.
void collectLeaves(const Json &value, std::set<Leaf> &leaves)
{
    if (value.is_string())
        leaves.insert(value.get<std::string>());
    else if (value.is_number())
        leaves.insert(value.get<double>());
    else if (value.is_structured())
        for (const Json &member : value)
            collectLeaves(member, leaves);
}

// `type` -> example value, from the rows "| `kind` | `value` |" of the section.
std::map<std::string, std::string> readmeExamples()
{
    std::ifstream file(QUILLPANE_TEST_DATA "/../../README.md");
    std::stringstream text;
    text << file.rdbuf();
    std::map<std::string, std::string> examples;
    std::istringstream lines(text.str());
    std::string line;
    bool inSection = false;
    while (std::getline(lines, line)) {
        if (line.rfind("## ", 0) == 0)
            inSection = line == "## Push bodies by item kind";
        if (!inSection || line.rfind("| `", 0) != 0)
            continue;
        const std::size_t kindEnd = line.find('`', 3);
        const std::size_t valueStart = line.find("| `", kindEnd) + 3;
        const std::size_t valueEnd = line.rfind("` |");
        const std::string kind = line.substr(3, kindEnd - 3);
        if (kind == "type") // the header row
            continue;
        EXPECT_TRUE(examples.emplace(kind, line.substr(valueStart, valueEnd - valueStart)).second) << kind;
    }
    return examples;
}

} // namespace

TEST(ReadmePushBodiesTest, EveryKindHasAnExampleThatArrivesWhole)
{
    const std::map<std::string, std::string> examples = readmeExamples();
    ASSERT_EQ(examples.size(), kCardValueTypeCount);
    for (const CardValueType kind : allCardValueTypes()) {
        const std::string name(rawValue(kind));
        const auto found = examples.find(name);
        ASSERT_NE(found, examples.end()) << name;
        const Json value = json::parse(found->second);
        Json body = Json::object();
        body["items"] = Json::array({ Json { { "type", name }, { "title", "T" }, { "value", value } } });
        const std::vector<CardData> items = PushData::fromText(json::dump(body))
                                                .toCardItems(false, std::nullopt, std::nullopt);
        ASSERT_EQ(items.size(), 1u) << name;
        EXPECT_EQ(items[0].value.type(), kind) << name;
        std::set<Leaf> said, arrived;
        collectLeaves(value, said);
        collectLeaves(items[0].toJson(), arrived);
        // A status keeps its level beside the label, not in its JSON.
        if (const auto *status = items[0].value.getIf<CardValueType::status>())
            arrived.insert(std::string(rawValue(status->level)));
        for (const Leaf &leaf : said)
            EXPECT_TRUE(arrived.count(leaf)) << name << ": " << found->second;
    }
}
