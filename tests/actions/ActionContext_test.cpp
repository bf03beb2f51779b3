/*
 * Tests ${...} substitution in ActionContext and ActionExecutor. Each case builds a fixed context
 * (card "Build" with a known id, an optional item and three inputs), and a parameterised table
 * checks replacement and the edge cases: unknown names, stray dollars, unclosed braces, combining
 * marks and emoji. Separate tests check resolve and lookup directly, a transform applied only to
 * resolved values, and substitution through a JSON body.
 */
#include "actions/ActionContext.h"

#include "actions/ActionExecutor.h"
#include "model/Json.h"

#include <gtest/gtest.h>

using namespace quillpane;

namespace {

ActionContext makeContext(std::string cardName = "Build", bool withItem = true)
{
    CardConfig config;
    // The id is parsed from lower case; the cardId case expects it back in upper case.
    config.id = *Uuid::parse("6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b");
    config.name = std::move(cardName);
    std::optional<CardData> item;
    if (withItem) {
        CardData data;
        data.id = "i-7";
        data.title = "Deploy";
        // 42.5 comes back as "42.50" in the itemFields case.
        data.value = CardValue::number(42.5);
        item = data;
    }
    // The "a.b" input checks that everything after "input." is the name, dots included.
    return ActionContext::make(config, item,
                               { { "env", "prod" }, { "a.b", "dotted" }, { "family", "👨‍👩‍👧" } });
}

struct SubstitutionCase
{
    const char *name;
    std::string text;
    std::string expected;
    // False builds the context with no item, so each item variable resolves to an empty string.
    bool withItem = true;
    std::string cardName = "Build";
};

class SubstitutionTest : public ::testing::TestWithParam<SubstitutionCase>
{
};

TEST_P(SubstitutionTest, Table)
{
    const SubstitutionCase &c = GetParam();
    EXPECT_EQ(makeContext(c.cardName, c.withItem).substitute(c.text), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    ActionContext, SubstitutionTest,
    ::testing::Values(
        SubstitutionCase { "empty", "", "" },
        SubstitutionCase { "cardId", "${card.id}", "6F1C2A3B-4D5E-4F60-8A7B-9C0D1E2F3A4B" },
        SubstitutionCase { "cardName", "run ${card.name}!", "run Build!" },
        SubstitutionCase { "itemFields", "${item.id}/${item.title}/${item.value}", "i-7/Deploy/42.50" },
        SubstitutionCase { "noItem", "[${item.id}|${item.title}|${item.value}]", "[||]", false },
        SubstitutionCase { "input", "${input.env}", "prod" },
        SubstitutionCase { "inputNameWithDot", "${input.a.b}", "dotted" },
        SubstitutionCase { "missingInput", "[${input.nope}]", "[]" },
        SubstitutionCase { "notAVariable", "${card.ID} ${foo}", "${card.ID} ${foo}" },
        SubstitutionCase { "emptyName", "${}", "${}" },
        SubstitutionCase { "loneDollar", "$ and $5", "$ and $5" },
        SubstitutionCase { "dollarAtEnd", "cost$", "cost$" },
        SubstitutionCase { "unclosed", "${card.name", "${card.name" },
        SubstitutionCase { "dollarBeforeVariable", "$${card.name}", "$Build" },
        SubstitutionCase { "nameHoldsDollarAndBrace", "${a${card.name}", "${a${card.name}" },
        SubstitutionCase { "replacementNotRescanned", "${card.name}", "${card.id}", true, "${card.id}" },
        SubstitutionCase { "graphemeValueKept", "${input.family}!", "👨‍👩‍👧!" },
        // "{" or "}" carrying a combining mark is another character.
        SubstitutionCase { "markedOpenBrace", "$\u0301{card.name}", "$\u0301{card.name}" },
        SubstitutionCase { "markedBraceAfterDollar", "${\u0301card.name}", "${\u0301card.name}" },
        SubstitutionCase { "markedCloseBrace", "${card.name}\u0301", "${card.name}\u0301" },
        SubstitutionCase { "markedCloseThenPlain", "${card.name}\u0301x}", "${card.name}\u0301x}" },
        SubstitutionCase { "emojiAround", "🚀${card.name}🚀", "🚀Build🚀" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ActionContextTest, ResolveLeavesUnknownNamesAsWritten)
{
    const ActionContext context = makeContext();
    EXPECT_EQ(context.resolve("card.name"), "Build");
    // A name that is not a known variable comes back wrapped as written, not emptied.
    EXPECT_EQ(context.resolve("card"), "${card}");
    EXPECT_FALSE(context.lookup("item"));
    // "input." with an empty input name yields a present empty string, unlike "item", which yields
    // nothing.
    EXPECT_EQ(context.lookup("input."), std::string());
}

TEST(ActionContextTest, TransformSeesOnlyVariableValues)
{
    const ActionContext context = makeContext();
    // The transform wraps only resolved values; the unknown ${nope} passes through untouched.
    const std::string out =
        context.substitute("${input.env}-${nope}-${card.name}", [](const std::string &v) { return "<" + v + ">"; });
    EXPECT_EQ(out, "<prod>-${nope}-<Build>");
}

TEST(ActionContextTest, BodySubstitutionKeepsKeysAndScalars)
{
    const AnyCodable body = AnyCodable::fromJson(json::parse(R"({
        "${card.name}": "${card.name}",
        "nested": {"list": ["${input.env}", 1, 2.5, true, null, ["${item.title}"]]},
        "count": 3
    })"));
    // Keys stay as written and numbers, booleans and null pass through; only string values are
    // substituted, at any depth, nested lists included.
    const AnyCodable out = ActionExecutor::substituteBody(body, makeContext());
    EXPECT_EQ(json::dump(toJson(out)),
              R"({"${card.name}":"Build","count":3,"nested":{"list":["prod",1,2.5,true,null,["Deploy"]]}})");
    // A bare string or number as the whole body is handled as well.
    EXPECT_EQ(ActionExecutor::substituteBody(AnyCodable("${input.env}"), makeContext()), AnyCodable("prod"));
    EXPECT_EQ(ActionExecutor::substituteBody(AnyCodable(7), makeContext()), AnyCodable(7));
}

} // namespace
