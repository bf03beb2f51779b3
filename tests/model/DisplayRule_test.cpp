/*
 * Tests the JSON form of display rules with their conditions and actions, and of JSONPath
 * extractions. condition() and rule() build valid parsed JSON with fixed UUID ids, and each test
 * changes one key to probe how strict decoding is or whether toJson writes the same shape back.
 */
#include "model/Json.h"
#include "model/records/DisplayRule.h"
#include "model/records/JSONPathExtraction.h"

#include <gtest/gtest.h>

using namespace quillpane;

namespace {

const char *kId1 = "1B4E28BA-2FA1-11D2-883F-0016D3CCA427";
const char *kId2 = "6FA459EA-EE8A-3CA4-894E-DB77E160355E";

// extra is spliced in as the last member, so a caller picks both the operator key and its value;
// the default gives a valid equals condition.
Json condition(const std::string &extra = R"("op":"equals")")
{
    return json::parse(std::string(R"({"id":")") + kId1 + R"(","source":"httpStatus","value":"200",
                       "caseSensitive":false,)" +
                       extra + "}");
}

// The action is an empty object and enabled is true, so the result decodes unless the caller edits
// it.
Json rule(const Json &conditions, const std::string &mode = "any")
{
    return Json { { "id", kId2 },
                  { "conditions", conditions },
                  { "conditionMode", mode },
                  { "action", Json::object() },
                  { "enabled", true } };
}

} // namespace

// A lower-case id is accepted but written back in upper case. "string" is read as text and written
// as "text", so the output text differs from the input yet decodes to an equal rule.
TEST(DisplayRule, ReadsAndWritesEveryKeyWithUpperCaseIds)
{
    auto j = rule(Json::array({ condition() }));
    j["id"] = "6fa459ea-ee8a-3ca4-894e-db77e160355e"; // either case is read
    j["action"] = { { "overrideColor", "red" }, { "overrideType", "string" } };
    auto r = DisplayRule::fromJson(j);
    EXPECT_EQ(r.conditionMode, ConditionMode::any);
    EXPECT_EQ(r.conditions.at(0).op, ConditionOperator::equals);
    EXPECT_EQ(r.conditions.at(0).source, ConditionSource::httpStatus);
    EXPECT_EQ(r.action.overrideType, CardValueType::text); // "string" is the older name of text

    auto out = toJson(r);
    EXPECT_EQ(
        json::dump(out),
        std::string(R"({"id":")") + kId2 + R"(","conditions":[{"id":")" + kId1 +
            R"(","source":"httpStatus","value":"200","caseSensitive":false,"op":"equals"}],)"
            R"("conditionMode":"any","action":{"overrideColor":"red","overrideType":"text"},"enabled":true})");
    EXPECT_EQ(DisplayRule::fromJson(out), r);

    // Unset action fields are omitted, so a default action writes an empty object.
    RuleAction onlyColor;
    onlyColor.overrideColor = "#ff0000";
    EXPECT_EQ(json::dump(toJson(onlyColor)), R"({"overrideColor":"#ff0000"})");
    EXPECT_EQ(json::dump(toJson(RuleAction {})), "{}");
}

TEST(DisplayRule, MalformedRulesAndConditionsFail)
{
    auto withoutEnabled = rule(Json::array());
    withoutEnabled.erase("enabled");
    auto unknownKind = rule(Json::array());
    unknownKind["action"] = { { "overrideType", "sparkle" } };
    // Each entry breaks one rule: the wrong operator key, an operator in the wrong case, a
    // non-UUID id, a number for the value, the wrong case for the mode, no enabled key, and an
    // unknown override type.
    Json bad[] = {
        rule(Json::array({ condition(R"("operator":"equals")") })), // the key is "op"
        rule(Json::array({ condition(R"("op":"Equals")") })),
        rule(Json::array({ json::parse(R"({"id":"x","source":"itemValue","value":"","caseSensitive":true,
                                            "op":"contains"})") })),
        rule(Json::array(
            { json::parse(std::string(R"({"id":")") + kId1 +
                          R"(","source":"httpStatus","value":200,"caseSensitive":true,"op":"equals"})") })),
        rule(Json::array(), "All"),
        withoutEnabled,
        unknownKind,
    };
    for (const auto &j : bad)
        EXPECT_THROW(DisplayRule::fromJson(j), DecodeError) << json::dump(j);

    // A failing rule fails its list.
    EXPECT_THROW(DisplayRule::listFromJson(Json::array({ rule(Json::array()), bad[0] })), DecodeError);
    // An empty conditions list is valid, so only the bad element makes the list above fail.
    EXPECT_NO_THROW(DisplayRule::fromJson(rule(Json::array())));
}

// Equality compares ids as well as content, so the same rule or condition under another id is not
// equal.
TEST(DisplayRule, IdentityIsPartOfEquality)
{
    auto a = DisplayRule::fromJson(rule(Json::array({ condition() })));
    auto j = rule(Json::array({ condition() }));
    j["id"] = kId1;
    EXPECT_NE(DisplayRule::fromJson(j), a);
    auto c = condition();
    c["id"] = kId2;
    EXPECT_NE(SingleCondition::fromJson(c), a.conditions[0]);
}

// Raw values match only in their exact case. Status operators have their own labels, which differ
// from those of the general operators.
TEST(ConditionOperator, LabelsAndOrder)
{
    EXPECT_EQ(allConditionOperators().size(), 17u);
    EXPECT_EQ(allConditionOperators().back(), ConditionOperator::statusNotInRange);
    EXPECT_EQ(displayName(ConditionOperator::statusEquals), "equals");
    EXPECT_EQ(displayName(ConditionOperator::statusNotEquals), "not equals");
    EXPECT_EQ(displayName(ConditionOperator::notEquals), "does not equal");
    EXPECT_EQ(displayName(ConditionOperator::greaterOrEqual), ">=");
    EXPECT_EQ(conditionOperatorFromRawValue("statusRange"), ConditionOperator::statusRange);
    EXPECT_FALSE(conditionOperatorFromRawValue("StatusRange").has_value());
}

// Null keys fall back to their defaults, and the unknown "x" is ignored. format, menuBar and
// displayRules are always written, so none is written as "" and an empty list as [].
TEST(JSONPathExtraction, DefaultsAndAlwaysWrittenKeys)
{
    auto e = JSONPathExtraction::fromJson(json::parse(std::string(R"({"id":")") + kId1 +
                                                      R"(","path":"$.a","title":"A","format":"",
                                                      "menuBar":null,"displayRules":null,"x":1})"));
    EXPECT_EQ(e.format, ValueFormat::none);
    EXPECT_FALSE(e.menuBar);
    EXPECT_TRUE(e.displayRules.empty());
    EXPECT_EQ(json::dump(toJson(e)),
              std::string(R"({"id":")") + kId1 +
                  R"(","path":"$.a","title":"A","format":"","menuBar":false,"displayRules":[]})");

    auto full =
        json::parse(std::string(R"({"id":")") + kId1 +
                    R"(","path":"$.p","title":"P","format":"currency:USD:cents","icon":"i","emoji":"e",
                            "color":"c","menuBar":true,"menuBarTextColor":"t","menuBarBackground":"b","displayRules":[)" +
                    json::dump(rule(Json::array({ condition() }))) + "]}");
    // When every key is set, the written JSON equals the input exactly.
    EXPECT_EQ(toJson(JSONPathExtraction::fromJson(full)), full);

    // Each of these four keys is required on its own.
    for (const char *drop : { "id", "path", "title", "format" }) {
        auto j = full;
        j.erase(drop);
        EXPECT_THROW(JSONPathExtraction::fromJson(j), DecodeError) << drop;
    }
    // An unknown currency code fails here, unlike the cloud card import, which turns an unknown
    // format into none.
    auto badFormat = full;
    badFormat["format"] = "currency:XYZ";
    EXPECT_THROW(JSONPathExtraction::fromJson(badFormat), DecodeError);
}
