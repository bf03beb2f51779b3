/*
 * Tests how CardAction decodes and encodes a card's action: label, style, input fields with
 * options, the exec block and the result block. The action helper builds a minimal valid action
 * and splices extra keys in before its closing brace, so each case states only what it adds.
 * Decoding is strict about required keys and value types and throws DecodeError naming the path to
 * the failing key. Writing keeps a fixed key order and leaves out absent optionals.
 */
#include "model/Json.h"
#include "model/records/CardAction.h"

#include <gtest/gtest.h>

using namespace quillpane;

namespace {

// extra must start with a comma, because it is appended right after the exec object. The default
// empty string gives the minimal action.
Json action(const std::string &extra = {})
{
    return json::parse(R"({"id":"a","label":"Go","exec":{"type":"http"})" + extra + "}");
}

} // namespace

TEST(CardAction, FullActionRoundTrips)
{
    // Exercises every field at once: a style, a select input with an object option, an exec with
    // url, method, headers, a mixed body, path and args, and a result with a notification.
    auto text =
        R"({"id":"deploy","label":"Deploy","icon":"bolt","style":"destructive","confirm":"Deploy ${card.name}?",
        "inputs":[{"id":"env","label":"Env","type":"select","placeholder":"p",
                   "options":[{"label":"Production","value":"prod"}],"value":"prod","required":true}],
        "exec":{"type":"http","url":"https://x/${input.env}","method":"PUT","headers":{"X-A":"1"},
                "body":{"n":[1,2.5,"s",null]},"path":"/bin/x","args":["a","${item.id}"]},
        "result":{"message":"done","refresh":true,"notification":{"title":"T","body":"B"}}})";
    auto j = json::parse(text);
    auto a = CardAction::fromJson(j);
    EXPECT_EQ(a.style, ActionStyle::destructive);
    EXPECT_EQ(a.inputs->at(0).type, ActionInputType::select);
    // Numbers in the body keep their JSON kind, so 1 is held as an integer rather than turned into
    // a double.
    EXPECT_EQ(*a.exec.body->object()->at("n").array()->at(0).integer(), 1);
    EXPECT_EQ(toJson(a), j); // same keys, same order, same values
    // Decoding the written form gives back an equal action, so toJson and fromJson undo each other
    // on this input.
    EXPECT_EQ(CardAction::fromJson(toJson(a)), a);
}

TEST(CardAction, MinimalActionWritesOnlyRequiredKeys)
{
    // style:null reads as absent. body is not a top-level action key, and neither is unknown, so
    // both are ignored without failing.
    auto a = CardAction::fromJson(action(R"(,"style":null,"body":null,"unknown":[1])"));
    EXPECT_FALSE(a.style.has_value());
    EXPECT_FALSE(a.result.has_value());
    EXPECT_EQ(json::dump(toJson(a)), R"({"id":"a","label":"Go","exec":{"type":"http"}})");

    // An empty result object still counts as present and is written as {}, unlike an absent
    // result, which is not written.
    auto empty = CardAction::fromJson(action(R"(,"result":{})"));
    ASSERT_TRUE(empty.result.has_value());
    EXPECT_EQ(json::dump(toJson(empty)), R"({"id":"a","label":"Go","exec":{"type":"http"},"result":{}})");
}

TEST(CardAction, OptionsReadFromBareStringsAndAreWrittenAsObjects)
{
    // An option may be a bare string, which becomes both the label and the value; here "small"
    // gives label and value "small".
    auto a = CardAction::fromJson(action(
        R"(,"inputs":[{"id":"i","label":"L","type":"radio","options":["small",{"label":"Big","value":"b"}]}])"));
    const auto &opts = *a.inputs->at(0).options;
    ASSERT_EQ(opts.size(), 2u);
    EXPECT_EQ(opts[0], (ActionOption { "small", "small" }));
    EXPECT_EQ(opts[1], (ActionOption { "Big", "b" }));
    EXPECT_EQ(json::dump(toJson(a)["inputs"][0]["options"]),
              R"([{"label":"small","value":"small"},{"label":"Big","value":"b"}])");
}

TEST(CardAction, ExecHeadersAreWrittenAsAnObjectInKeyOrder)
{
    // Headers are read from an object and written sorted by key whatever their input order. An
    // empty object is written as {} rather than left out.
    const std::pair<const char *, const char *> cases[] = {
        { R"({"b":"2","a":"1","c":"3"})", R"({"a":"1","b":"2","c":"3"})" },
        { R"({})", R"({})" },
    };
    for (const auto &[headers, written] : cases) {
        auto a = CardAction::fromJson(json::parse(
            std::string(R"({"id":"a","label":"Go","exec":{"type":"http","headers":)") + headers + "}}"));
        EXPECT_EQ(json::dump(toJson(a)["exec"]["headers"]), written) << headers;
    }
}

TEST(CardAction, MalformedPartsFailTheWholeAction)
{
    // One fault per entry: a missing id, label or exec; a null exec; an exec without type; a style
    // in the wrong case or unknown; an input type in the wrong case or missing; an option without
    // value or given as a number; a non-string header or arg; a non-bool refresh or required; a
    // notification without body; and a value that is not an object.
    const char *bad[] = {
        R"({"label":"Go","exec":{"type":"http"}})",
        R"({"id":"a","exec":{"type":"http"}})",
        R"({"id":"a","label":"Go"})",
        R"({"id":"a","label":"Go","exec":null})",
        R"({"id":"a","label":"Go","exec":{"url":"x"}})",
        R"({"id":"a","label":"Go","exec":{"type":"http"},"style":"Primary"})",
        R"({"id":"a","label":"Go","exec":{"type":"http"},"style":"bold"})",
        R"({"id":"a","label":"Go","exec":{"type":"http"},"inputs":[{"id":"i","label":"L","type":"Text"}]})",
        R"({"id":"a","label":"Go","exec":{"type":"http"},"inputs":[{"id":"i","label":"L"}]})",
        R"({"id":"a","label":"Go","exec":{"type":"http"},"inputs":[{"id":"i","label":"L","type":"select",
            "options":[{"label":"only"}]}]})",
        R"({"id":"a","label":"Go","exec":{"type":"http"},"inputs":[{"id":"i","label":"L","type":"select",
            "options":[3]}]})",
        R"({"id":"a","label":"Go","exec":{"type":"http","headers":{"X":1}}})",
        R"({"id":"a","label":"Go","exec":{"type":"http","args":["a",2]}})",
        R"({"id":"a","label":"Go","exec":{"type":"http"},"result":{"refresh":"yes"}})",
        R"({"id":"a","label":"Go","exec":{"type":"http"},"result":{"notification":{"title":"T"}}})",
        R"({"id":"a","label":"Go","exec":{"type":"http"},"inputs":[{"id":"i","label":"L","type":"text",
            "required":1}]})",
        R"("a")",
    };
    for (const char *text : bad)
        EXPECT_THROW(CardAction::fromJson(json::parse(text)), DecodeError) << text;

    // The exec type is not limited to known values such as http and script, and a body that is an
    // array is accepted.
    EXPECT_NO_THROW(CardAction::fromJson(json::parse(R"({"id":"a","label":"Go","exec":{"type":"ftp",
        "headers":{"X":"1"},"body":[1,2]}})")));
}

TEST(CardAction, ListFailsWhenAnyElementFailsAndNamesIt)
{
    auto list = json::parse(R"([{"id":"a","label":"A","exec":{"type":"http"}},
                                {"id":"b","label":"B","exec":{"type":"script","path":"/x"}}])");
    // The second argument names the list, and it becomes the start of the path in any DecodeError.
    auto actions = CardAction::listFromJson(list, "actions");
    ASSERT_EQ(actions.size(), 2u);
    // A list written, read back and written again gives the same JSON.
    EXPECT_EQ(toJson(actions), toJson(CardAction::listFromJson(toJson(actions))));

    // Removes the required exec type from the second element only, so the first still decodes.
    list[1]["exec"].erase("type");
    try {
        CardAction::listFromJson(list, "actions");
        FAIL() << "expected a decoding error";
    } catch (const DecodeError &e) {
        // The path is the list name, the element index in brackets, then the dotted keys down to
        // the missing one.
        EXPECT_EQ(e.path(), "actions[1].exec.type");
    }
    // A value that is not an array fails even though it is valid JSON.
    EXPECT_THROW(CardAction::listFromJson(json::parse("{}"), "actions"), DecodeError);
}
