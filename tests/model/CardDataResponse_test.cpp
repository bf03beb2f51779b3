/*
 * Tests CardDataResponse, the body a card's data source returns, and its CardResponseConfig part.
 * read parses text and decodes it, and body wraps one valid items array with extra keys appended,
 * so each case states only what it adds. Items, columns and config are checked strictly, and any
 * fault there fails the whole body. An actions value that cannot be decoded is dropped, and the
 * rest of the body is still read. The config keeps values the stored card record would reject, and
 * the body writes back in a fixed key order.
 */
#include "model/CardDataResponse.h"
#include "model/Json.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace quillpane;

namespace {

const char *kItems = R"("items":[{"id":"a","title":"A","type":"text","value":"x"}])";
const char *kAction = R"({"id":"go","label":"Go","exec":{"type":"http"}})";

CardDataResponse read(const std::string &text)
{
    return CardDataResponse::fromJson(json::parse(text));
}

// extra must start with a comma, because it follows the items array directly.
std::string body(const std::string &extra)
{
    return std::string("{") + kItems + extra + "}";
}

} // namespace

TEST(CardDataResponse, ItemsAloneAndWritingOnlyItems)
{
    auto empty = read(R"({"items":[]})");
    EXPECT_TRUE(empty.items.empty());
    EXPECT_FALSE(empty.columns || empty.actions || empty.config);
    // When nothing else is present, only the items key is written.
    EXPECT_EQ(json::dump(empty.toJson()), R"({"items":[]})");

    // Null config, columns and actions read the same as absent ones.
    auto nulls = read(body(R"(,"config":null,"columns":null,"actions":null)"));
    EXPECT_EQ(nulls.items.size(), 1u);
    EXPECT_FALSE(nulls.columns || nulls.actions || nulls.config);
}

TEST(CardDataResponse, ActionsThatCannotBeReadAreDroppedAndItemsStillRead)
{
    struct Case
    {
        const char *actions;
        bool present;
    };
    const std::string good = std::string("[") + kAction + "]";
    const std::string oneBad = std::string("[") + kAction + R"(,{"id":"x","exec":{"type":"http"}}])";
    // Actions are present only for an array of valid actions. A string, a number, a lone object,
    // or an array with one bad element all leave actions absent, while items and columns are still
    // read every time.
    const Case cases[] = {
        { good.c_str(), true },      { "[]", true },
        { R"("go")", false },        { "5", false },
        { R"({"id":"go"})", false }, { oneBad.c_str(), false },
    };
    for (const auto &c : cases) {
        auto r = read(body(std::string(R"(,"columns":2,"actions":)") + c.actions));
        EXPECT_EQ(r.actions.has_value(), c.present) << c.actions;
        EXPECT_EQ(r.items.size(), 1u) << c.actions;
        EXPECT_EQ(r.columns, 2) << c.actions;
    }
}

TEST(CardDataResponse, MalformedPartsFailTheWholeBody)
{
    for (const std::string &text : {
             // Each entry breaks one strict part: the body is not an object, items are missing or
             // not an array, an item lacks a title, columns is fractional or a string, or the
             // config, a header, an extraction, the menu bar, OAuth2 or a display rule has a
             // missing key or a wrong type.
             std::string("[]"),
             std::string(R"({"columns":2,"config":{"name":"n"}})"), // no items
             std::string(R"({"items":{}})"),
             std::string(R"({"items":[{"id":"a","type":"text","value":"x"}]})"), // item without title
             body(R"(,"columns":2.5)"),
             body(R"(,"columns":"2")"),
             body(R"(,"config":{"refreshInterval":"60"})"),
             body(R"(,"config":[])"),
             body(R"(,"config":{"headers":[{"key":"k"}]})"),
             body(R"(,"config":{"jsonPathExtractions":[{"title":"t"}]})"),
             body(R"(,"config":{"jsonPathExtractions":[{"path":"$.a"}]})"),
             body(R"(,"config":{"menuBar":{"enabled":"yes"}})"),
             body(R"(,"config":{"oauth2":{"clientId":1}})"),
             body(R"(,"config":{"displayRules":[{}]})"),
         })
        EXPECT_THROW(CardDataResponse::fromJson(json::parse(text)), DecodeError) << text;

    // Counts are not bounded here.
    EXPECT_EQ(read(body(R"(,"columns":0)")).columns, 0);
    EXPECT_EQ(read(body(R"(,"columns":12)")).columns, 12);
}

TEST(CardDataResponse, ConfigurationKeepsWhatWasReadAndRoundTrips)
{
    // Holds values the stored card record would reject: a url with spaces, a negative refresh
    // interval, an unknown source, a lowercase authType, headers without ids and the tokenUrl
    // spelling.
    const std::string config =
        R"({"id":"c1","name":"N","url":" https://x ","refreshInterval":-5.5,"source":"whatever",
        "authType":"none","oauth2":{"tokenUrl":"t","clientId":"c","scopes":"s","audience":"a"},
        "headers":[{"key":"Authorization","value":"Bearer x"}],
        "jsonPathExtractions":[{"id":"e","path":"$.a","title":"A","type":"gauge","icon":"i","emoji":"e","color":"red",
                                "format":"currency_cents:EUR","menuBar":true,"menuBarBackground":"blue","rules":[]}],
        "displayRules":[],"menuBar":{"enabled":false,"background":"b","textColor":"t"},
        "identifier":"id","filePath":"/f","parsingMode":"odd"})";
    auto r = read(body(R"(,"config":)" + config + R"(,"columns":3,"actions":[)" + kAction + "]"));
    ASSERT_TRUE(r.config);
    EXPECT_EQ(r.config->url, " https://x ");
    // Values are neither trimmed nor checked; the spaces around the url and the negative interval
    // stay as given.
    EXPECT_EQ(r.config->refreshInterval, -5.5);
    EXPECT_EQ(r.config->jsonPathExtractions->at(0).format, "currency_cents:EUR");
    EXPECT_EQ(r.config->menuBar->enabled, false);

    auto out = r.toJson();
    // The written config matches the input after a parse and dump, so every key, odd values
    // included, is written back.
    EXPECT_EQ(json::dump(out.at("config")), json::dump(json::parse(config)));
    std::vector<std::string> keys;
    for (auto it = out.begin(); it != out.end(); ++it)
        keys.push_back(it.key());
    // The body's own keys come out in the fixed order config, items, columns, actions.
    EXPECT_EQ(keys, (std::vector<std::string> { "config", "items", "columns", "actions" }));
    // Reading and writing the body again gives the same bytes.
    EXPECT_EQ(json::dump(CardDataResponse::fromJson(out).toJson()), json::dump(out));
}

TEST(CardDataResponse, OAuth2TokenUrlIsSpelledWithLowerCaseUrl)
{
    // Here tokenURL is an unknown key and is ignored, so tokenUrl stays absent and only clientId
    // is written.
    auto r = read(body(R"(,"config":{"oauth2":{"tokenURL":"t","clientId":"c"}})"));
    EXPECT_FALSE(r.config->oauth2->tokenUrl);
    EXPECT_EQ(r.config->oauth2->clientId, "c");
    EXPECT_EQ(json::dump(toJson(*r.config->oauth2)), R"({"clientId":"c"})");
}

TEST(CardResponseConfig, EqualityAndHashCoverEveryField)
{
    auto a = CardResponseConfig::fromJson(json::parse(
        R"({"name":"N","headers":[{"key":"k","value":"v"}],"jsonPathExtractions":[{"path":"$","title":"t"}]})"));
    auto b = a;
    EXPECT_EQ(a, b);
    // Equal values must give equal hashes, as unordered containers require.
    EXPECT_EQ(std::hash<CardResponseConfig> {}(a), std::hash<CardResponseConfig> {}(b));

    b.headers->at(0).value = "w";
    EXPECT_NE(a, b);
    b = a;
    b.jsonPathExtractions->at(0).rules = std::vector<DisplayRule> {}; // empty differs from absent
    EXPECT_NE(a, b);
    b = a;
    // A present empty url differs from an absent one.
    b.url = "";
    EXPECT_NE(a, b);

    // Two equal headers count once, while swapping key and value makes a distinct header.
    std::unordered_set<CardResponseHeader> headers { { "k", "v" }, { "k", "v" }, { "v", "k" } };
    EXPECT_EQ(headers.size(), 2u);
    // A menu bar with enabled set to true hashes differently from an empty one.
    EXPECT_NE(std::hash<CardResponseMenuBar> {}({ true, {}, {} }), std::hash<CardResponseMenuBar> {}({}));
}
