/*
 * Unit tests for the pure models behind the card item views. Most tests build a card item from
 * JSON, pass it to a model function, and compare fields of the result against a case table. Each
 * model is also given an item of the wrong type, and the test checks that it comes back empty or
 * shows its placeholder. Other tests reach past the models into the symbol catalogue, map
 * projection and label placement, and the QR code renderer. One test runs whole pushes through
 * PushData and pushbounds::apply to see how cut entry counts show in the badges. No test shares
 * state with another.
 */
#include "model/ListItemData.h"
#include "model/PushBounds.h"
#include "model/records/PushData.h"
#include "model/records/PushText.h"
#include "ui/items/AvatarGroupCardItemView.h"
#include "ui/items/CodeCardItemView.h"
#include "ui/items/ImageCardItemView.h"
#include "ui/items/LinkCardItemView.h"
#include "ui/items/ListCardItemView.h"
#include "ui/items/MapCardItemView.h"
#include "ui/items/MessageCardItemView.h"
#include "ui/items/MoreLine.h"
#include "ui/items/QRCodeCardItemView.h"
#include "ui/style/SymbolCatalog.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace quillpane {
namespace {

// An item from its JSON, as pushes carry it.
CardData item(const std::string &json)
{
    // Goes through CardData::fromJson, the same route a pushed item takes. Malformed JSON makes
    // Json::parse throw, so the test fails instead of getting an empty item.
    return CardData::fromJson(Json::parse(json));
}

// Each fixed symbol must be in the catalogue and must render as a real shape, neither blank nor a
// filled square.
TEST(ItemViewSymbols, EveryFixedSymbolOfTheViewsIsDrawn)
{
    for (const char *name : { "chevron.left.forwardslash.chevron.right", "checkmark", "doc.on.doc", "photo",
                              "exclamationmark.triangle", "link", "arrow.up.right.square", "arrow.up.right",
                              "list.bullet", "map", "mappin", "qrcode" }) {
        // ASSERT ends the whole test at the first missing name, because rendering a name the
        // catalogue lacks would prove nothing.
        ASSERT_TRUE(SymbolCatalog::contains(name)) << name;
        const QImage image = SymbolCatalog::image(name, 32, Qt::black);
        // Counts pixels with any coverage at all, so antialiased edges count as painted.
        int painted = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                painted += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        // A 32 by 32 image has 1024 pixels. With integer division the bounds are 102 and 921, so
        // between about a tenth and nine tenths must be painted.
        EXPECT_GT(painted, 32 * 32 / 10) << name;
        EXPECT_LT(painted, 32 * 32 * 9 / 10) << name;
    }
}

// --- Avatar group

std::string members(int count, const std::string &extra = {})
{
    std::string users;
    // Users are named M0, M1 and so on. The extra text goes into the value object right after the
    // users array, so it must begin with a comma.
    for (int i = 0; i < count; ++i)
        users += (i ? "," : "") + std::string(R"({"name":"M)") + std::to_string(i) + R"("})";
    return R"({"title":"Team","type":"avatarGroup","value":{"users":[)" + users + "]" + extra + "}}";
}

// With no maxDisplay, 5 of 7 users show and 2 are hidden. A limit of zero or below shows none and
// hides all 7. A limit at or above the count shows everyone. An empty group or a non-group item
// gives an empty model.
TEST(AvatarGroupModel, DisplayLimitAndBubble)
{
    const struct
    {
        std::string json;
        std::size_t shown;
        long long hidden;
    } cases[] = {
        { members(7), 5, 2 },
        { members(7, R"(,"maxDisplay":0)"), 0, 7 },
        { members(7, R"(,"maxDisplay":-1)"), 0, 7 },
        { members(7, R"(,"maxDisplay":7)"), 7, 0 },
        { members(3, R"(,"maxDisplay":9)"), 3, 0 },
        { members(0), 0, 0 },
        { R"({"title":"Team","type":"text","value":"not a group"})", 0, 0 },
    };
    for (const auto &c : cases) {
        // Each row is judged only on the shown list's length and the hidden count, which feeds the
        // overflow bubble.
        const AvatarGroupModel model = avatarGroupModel(item(c.json));
        EXPECT_EQ(model.shown.size(), c.shown) << c.json;
        EXPECT_EQ(model.hidden, c.hidden) << c.json;
    }
}

TEST(AvatarGroupModel, OnlineCountSizesAndPresence)
{
    const auto model = avatarGroupModel(item(R"({"title":"T","type":"avatarGroup","value":{"users":[
        {"name":"A","status":"active"},{"name":"B","status":"active"},{"name":"C","status":"away"},{"name":"D"}]}})"));
    // Only the "active" status counts as online. A and B count; C, who is away, does not, and
    // neither does D, who has no status. An empty group still says "0 online".
    EXPECT_EQ(model.onlineText, "2 online");
    EXPECT_EQ(avatarGroupModel(item(members(0))).onlineText, "0 online");
    // A dot for each member with a status, in the status's colour.
    ASSERT_EQ(model.shown.size(), 4u);
    // Active gives green and away gives yellow. A member with no status gets no presence dot at
    // all.
    EXPECT_EQ(model.shown[0].presence, systemColor(SystemColor::green));
    EXPECT_EQ(model.shown[2].presence, systemColor(SystemColor::yellow));
    EXPECT_FALSE(model.shown[3].presence);
    // Setting showPresence to false removes the dot even when the member has a status.
    const auto off = avatarGroupModel(item(R"({"title":"T","type":"avatarGroup","value":{"showPresence":false,
        "users":[{"name":"A","status":"busy"}]}})"));
    EXPECT_FALSE(off.shown[0].presence);

    // Size names match case-sensitively. "Large", an unknown "huge" and a missing size all fall
    // back to the same triple as "medium".
    const std::pair<std::optional<std::string>, AvatarSizes> sizes[] = {
        { "small", { 28, 10, 8 } },  { "medium", { 36, 12, 10 } }, { "large", { 44, 16, 14 } },
        { "Large", { 36, 12, 10 } }, { "huge", { 36, 12, 10 } },   { std::nullopt, { 36, 12, 10 } },
    };
    for (const auto &[size, expected] : sizes)
        EXPECT_EQ(avatarSizes(size), expected) << size.value_or("(none)");
}

TEST(AvatarGroupModel, InitialsTooltipsAndColours)
{
    const auto model =
        avatarGroupModel(item(R"({"title":"","type":"avatarGroup","value":{"maxDisplay":10,"users":[
        {"name":"Ada Lovelace"},{"name":"ada"},{"name":"Ada Byron King"},{"name":"Ada","initials":"x"},
        {"name":"Ada","role":"Lead","status":"busy"},{"name":"Ada","status":"active"},{"name":"Ada","role":"Lead"},
        {"name":"Ada","color":"red"},{"name":"Ada","color":"not a colour"},
        {"name":"Ada","avatar":"https://example.com/a.png"},{"name":"Ada","avatar":"has space"}]}})"));
    // maxDisplay 10 keeps ten of the eleven users. The eleventh, whose avatar value contains a
    // space, is checked on its own group below.
    ASSERT_EQ(model.shown.size(), 10u);
    // Two words give the first letter of each ("AL"). One word gives its first two letters in
    // upper case ("AD"). Three words use only the first two words ("AB"). An explicit initials
    // field is used as given ("x").
    const char *initials[] = { "AL", "AD", "AB", "x" };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(model.shown[std::size_t(i)].initials, initials[i]);
    // The tooltip is the name, then the role in parentheses, then " - " and the status. Each part
    // is left out when its field is missing.
    EXPECT_EQ(model.shown[4].tooltip, "Ada (Lead) - busy");
    EXPECT_EQ(model.shown[5].tooltip, "Ada - active");
    EXPECT_EQ(model.shown[6].tooltip, "Ada (Lead)");
    EXPECT_EQ(model.shown[3].tooltip, "Ada");
    // firstName is the first word of the name, here taken from "Ada Byron King".
    EXPECT_EQ(model.shown[2].firstName, "Ada");
    // Without a colour, a palette entry that the name alone decides, the same in every run.
    EXPECT_EQ(avatarPaletteIndex("Ada"), 5);
    // This user has no colour field, so its colour is palette entry 5, the one chosen for "Ada",
    // which the test expects to be indigo.
    EXPECT_EQ(model.shown[3].color, systemColor(SystemColor::indigo));
    EXPECT_EQ(model.shown[7].color, systemColor(SystemColor::red));
    // A colour name that does not parse gives blue, not the name-derived palette entry.
    EXPECT_EQ(model.shown[8].color, systemColor(SystemColor::blue));
    EXPECT_EQ(model.shown[9].picture, "https://example.com/a.png");
    const auto last = avatarGroupModel(item(R"({"title":"","type":"avatarGroup","value":{"users":[
        {"name":"Ada","avatar":"has space"}]}})"));
    // An avatar value with a space is refused, so this user has no picture and draws initials
    // instead.
    EXPECT_FALSE(last.shown[0].picture);
}

// --- Code

CardData codeItem(const std::string &source, const std::string &extra = {})
{
    // The source goes in through the JSON library, so any text, including line breaks and other
    // control characters, is escaped correctly.
    Json value = Json::object();
    value["source"] = source;
    Json json = Json::parse(R"({"title":"Snippet","type":"code"})");
    json["value"] = value;
    if (!extra.empty())
        json.update(Json::parse(extra));
    return CardData::fromJson(json);
}

// Each of \n, \r, \v, \f, U+0085, U+2028 and U+2029 ends a line. The line count is the number of
// breaks plus one. The empty source counts as one line but has hasSource false.
TEST(CodeModel, EveryLineBreakEndsALine)
{
    const struct
    {
        std::string source;
        std::size_t lines;
        const char *text;
    } cases[] = {
        { "a\nb", 2, "2 lines" },
        { "a\rb", 2, "2 lines" },
        { "a\r\nb", 3, "3 lines" }, // two breaks, an empty line between
        { "a\vb", 2, "2 lines" },
        { "a\fb", 2, "2 lines" },
        { "a\u0085b", 2, "2 lines" },
        { "a\u2028b", 2, "2 lines" },
        { "a\u2029b", 2, "2 lines" },
        { "one\ntwo\nthree\n", 4, "4 lines" }, // a trailing break adds an empty line
        { "one", 1, "1 line" },
        { "", 1, "1 line" },
    };
    for (const auto &c : cases) {
        const std::string &source = c.source;
        // Every case builds a fresh item, so nothing from one case can carry into the next.
        const CodeModel model = codeModel(codeItem(source));
        EXPECT_EQ(model.lineCount, c.lines) << c.source;
        EXPECT_EQ(model.lineCountText, c.text) << c.source;
        // hasSource depends only on whether the source text is empty, not on its line count.
        EXPECT_EQ(model.hasSource, !source.empty()) << c.source;
    }
    // Another kind: the placeholder, one line.
    const CodeModel other = codeModel(item(R"({"title":"x","type":"text","value":"a\nb"})"));
    EXPECT_FALSE(other.hasSource);
    EXPECT_EQ(other.lineCountText, "1 line");
}

// The lead uses icon before emoji, and the default symbol when neither is given. The tint comes
// from iconColor when it parses, then from color, then orange. An empty language string stays an
// empty string, distinct from a missing language.
TEST(CodeModel, HeaderSymbolColourAndLanguage)
{
    const struct
    {
        std::string extra;
        ItemLead lead;
        std::optional<std::string> language;
    } cases[] = {
        { "{}",
          { ItemLead::Kind::symbol, "chevron.left.forwardslash.chevron.right",
            systemColor(SystemColor::orange) },
          std::nullopt },
        { R"({"icon":"link","emoji":"x","color":"red"})",
          { ItemLead::Kind::symbol, "link", systemColor(SystemColor::red) },
          std::nullopt },
        { R"({"emoji":"🚀","iconColor":"nope","color":"green"})",
          { ItemLead::Kind::emoji, "🚀", systemColor(SystemColor::green) },
          std::nullopt },
        { R"({"iconColor":"blue","color":"green","value":{"source":"x","language":""}})",
          { ItemLead::Kind::symbol, "chevron.left.forwardslash.chevron.right",
            systemColor(SystemColor::blue) },
          std::string() },
    };
    for (const auto &c : cases) {
        // Every case uses the source "x" unless its extra replaces the value object.
        const CodeModel model = codeModel(codeItem("x", c.extra));
        EXPECT_EQ(model.lead, c.lead) << c.extra;
        EXPECT_EQ(model.language, c.language) << c.extra;
    }
}

// --- Link

TEST(LinkModel, TextGlyphAndAddress)
{
    // A non-empty label becomes the link text. An empty label stays empty instead of falling back
    // to the address. A missing label uses the URL. The lead defaults to the link symbol in blue,
    // and even a text item gets that default lead, with empty text and address.
    const struct
    {
        std::string json;
        std::string text;
        std::string url;
        ItemLead lead;
    } cases[] = {
        { R"({"title":"Docs","type":"link","value":{"url":"https://a.example/x","label":"Read"}})",
          "Read",
          "https://a.example/x",
          { ItemLead::Kind::symbol, "link", systemColor(SystemColor::blue) } },
        { R"({"title":"Docs","type":"link","value":{"url":"https://a.example/x","label":""},"icon":"map","color":"red"})",
          "",
          "https://a.example/x",
          { ItemLead::Kind::symbol, "map", systemColor(SystemColor::red) } },
        { R"({"title":"","type":"link","value":{"url":"https://a.example/x"},"emoji":"📎","iconColor":"green"})",
          "https://a.example/x",
          "https://a.example/x",
          { ItemLead::Kind::emoji, "📎", systemColor(SystemColor::green) } },
        { R"({"title":"Docs","type":"text","value":"https://a.example/x"})",
          "",
          "",
          { ItemLead::Kind::symbol, "link", systemColor(SystemColor::blue) } },
    };
    for (const auto &c : cases) {
        // The same lead rules hold here as for code: icon before emoji, and iconColor before
        // color.
        const LinkModel model = linkModel(item(c.json));
        EXPECT_EQ(model.linkText, c.text) << c.json;
        EXPECT_EQ(model.url, c.url) << c.json;
        EXPECT_EQ(model.lead, c.lead) << c.json;
    }
}

// --- Image

TEST(ImageModel, SourceKinds)
{
    using Source = ImageModel::Source;
    // Only the lowercase "data:" prefix marks inline data, even when the base64 after it is short
    // or the comma is missing. "Data:" is treated as an address. Each kind has its own failure
    // text. An empty value or one without a scheme gives no source and no failure text.
    const struct
    {
        std::string json;
        Source kind;
        std::string failure;
    } cases[] = {
        { R"({"title":"","type":"image","value":"data:image/png;base64,iVBO"})", Source::data,
          "Invalid base64 image" },
        { R"({"title":"","type":"image","value":"data:no comma"})", Source::data, "Invalid base64 image" },
        { R"({"title":"","type":"image","value":"https://example.com/a.png"})", Source::url,
          "Failed to load image" },
        { R"({"title":"","type":"image","value":"Data:image/png;base64,iVBO"})", Source::url,
          "Failed to load image" },
        { R"({"title":"","type":"image","value":""})", Source::none, "" },
        { R"({"title":"","type":"image","value":"not a url"})", Source::none, "" },
        { R"({"title":"","type":"text","value":"https://example.com/a.png"})", Source::none, "" },
    };
    for (const auto &c : cases) {
        const ImageModel model = imageModel(item(c.json));
        EXPECT_EQ(model.kind, c.kind) << c.json;
        EXPECT_EQ(model.failure, c.failure) << c.json;
    }
}

// --- List

std::string listJson(int rows, const std::string &extra = {})
{
    // Rows are named Row 0, Row 1 and so on. Extra keys are merged at the top level, as in
    // codeItem.
    Json json = Json::parse(R"({"title":"Tasks","type":"list","value":[]})");
    for (int i = 0; i < rows; ++i)
        json["value"].push_back({ { "text", "Row " + std::to_string(i) } });
    if (!extra.empty())
        json.update(Json::parse(extra));
    return json.dump();
}

// At most 10 rows are shown, and hidden is the count minus 10. For example, 25 rows show 10 and
// hide 15. count always holds the full number of rows.
TEST(ListModel, ShownRowsOverflowAndCount)
{
    const struct
    {
        std::string json;
        std::size_t shown;
        long long hidden;
        std::size_t count;
    } cases[] = {
        { listJson(10), 10, 0, 10 },  { listJson(11), 10, 1, 11 },
        { listJson(25), 10, 15, 25 }, { listJson(1), 1, 0, 1 },
        { listJson(0), 0, 0, 0 },     { R"({"title":"Tasks","type":"text","value":"a"})", 0, 0, 0 },
    };
    for (const auto &c : cases) {
        const ListModel model = listModel(item(c.json));
        EXPECT_EQ(model.rows.size(), c.shown) << c.json;
        EXPECT_EQ(model.hidden, c.hidden) << c.json;
        EXPECT_EQ(model.count, c.count) << c.json;
    }
    // The overflow line is "+" followed by the hidden count and " more".
    EXPECT_EQ(moreText(4), "+4 more");
    EXPECT_EQ(moreText(15), "+15 more");
}

// The count badge of a list and the marker count of a map say when the push sent more entries
// than a card keeps, whether the push was read whole or, being large, filtered as it was read.
TEST(ItemCounts, SayWhenTheEntriesWereCut)
{
    // Markers all sit at latitude 1 and differ only in longitude, one degree apart, so none of
    // them are duplicates.
    const auto entries = [](std::size_t count, bool markers) {
        Json out = Json::array();
        for (std::size_t i = 0; i < count; ++i)
            out.push_back(markers ? Json { { "lat", 1 }, { "lng", double(i) } } : Json { { "text", "row" } });
        return out;
    };
    // The expected strings assume this bound is 1000. At the bound a count reads plain; past it, a
    // trailing "+" shows that entries were dropped.
    const std::size_t bound = pushbounds::kMaxElements;
    const struct
    {
        const char *name;
        Json push;
        std::string list; // the list badge, or
        std::string map; // the map count
    } cases[] = {
        { "a short list",
          { { "items", { { { "type", "list" }, { "value", entries(25, false) } } } } },
          "25",
          "" },
        { "exactly the bound",
          { { "items", { { { "type", "list" }, { "value", entries(bound, false) } } } } },
          "1000",
          "" },
        { "one past it",
          { { "items", { { { "type", "list" }, { "value", entries(bound + 1, false) } } } } },
          "1000+",
          "" },
        { "many past it",
          { { "items", { { { "type", "list" }, { "value", entries(5 * bound, false) } } } } },
          "1000+",
          "" },
        { "a bare list value", { { "type", "list" }, { "value", entries(3 * bound, false) } }, "1000+", "" },
        { "one marker",
          { { "items", { { { "type", "map" }, { "value", { { "markers", entries(1, true) } } } } } } },
          "",
          "1 marker" },
        { "markers at the bound",
          { { "items", { { { "type", "map" }, { "value", { { "markers", entries(bound, true) } } } } } } },
          "",
          "1000 markers" },
        { "markers past it",
          { { "items",
              { { { "type", "map" }, { "value", { { "markers", entries(2 * bound, true) } } } } } } },
          "",
          "1000+ markers" },
    };
    for (const auto &c : cases) {
        Json push = c.push;
        // Every push gets the same card field before it is serialised.
        push["card"] = "c";
        const std::string text = push.dump();
        // The trace records whether the serialised text is longer than PushText::kWholeTextBytes,
        // so a failure shows which reading path the push took.
        SCOPED_TRACE(std::string(c.name) +
                     (text.size() > PushText::kWholeTextBytes ? ", filtered" : ", whole"));
        PushData pushed = PushData::fromText(text);
        // The bounds are applied after parsing, as for a live push. The "+" must survive both the
        // filtered read and this trimming.
        pushbounds::apply(pushed);
        const std::vector<CardData> items = pushed.toCardItems(false, std::nullopt, std::nullopt);
        ASSERT_EQ(items.size(), 1u);
        // As the state cache keeps it.
        const CardData card = CardData::fromJson(items[0].toJson());
        if (!c.list.empty())
            EXPECT_EQ(listModel(card).countText, c.list);
        else
            EXPECT_EQ(mapModel(card).countText, c.map);
    }
    // A cut list of any length says so; an item stored before the mark existed reads as whole.
    CardData few = item(listJson(3));
    // The mark is set by hand on a three-row list to show that the "+" follows the flag, not the
    // row count reaching the bound.
    few.valueCut = true;
    EXPECT_EQ(listModel(few).countText, "3+");
    EXPECT_EQ(listModel(item(listJson(3))).countText, "3");
}

// A row's colour comes from its own colour when it parses, then from iconColor, then from color,
// then blue. The lead is tinted by the same iconColor-then-color order.
TEST(ListModel, RowColoursFallThroughToTheItemsColours)
{
    const ListModel model =
        listModel(item(R"({"title":"T","type":"list","iconColor":"red","color":"green","value":[
        {"text":"a"},{"text":"b","color":"purple"},{"text":"c","color":"not a colour"}]})"));
    EXPECT_EQ(model.rows[0].color, systemColor(SystemColor::red));
    EXPECT_EQ(model.rows[1].color, systemColor(SystemColor::purple));
    EXPECT_EQ(model.rows[2].color, systemColor(SystemColor::red));
    EXPECT_EQ(model.lead.tint, systemColor(SystemColor::red));
    const ListModel plain = listModel(item(R"({"title":"T","type":"list","value":[{"text":"a"}]})"));
    EXPECT_EQ(plain.rows[0].color, systemColor(SystemColor::blue));
    // With no icon or emoji the list has no lead, even though its rows still get colours.
    EXPECT_EQ(plain.lead.kind, ItemLead::Kind::none);
    const ListModel green =
        listModel(item(R"({"title":"T","type":"list","color":"green","icon":"map","value":[{"text":"a"}]})"));
    EXPECT_EQ(green.rows[0].color, systemColor(SystemColor::green));
    // With only color set, it tints both the rows and the map symbol lead.
    EXPECT_EQ(green.lead, (ItemLead { ItemLead::Kind::symbol, "map", systemColor(SystemColor::green) }));
}

// A row keeps its icon only when the symbol catalogue contains it. An unknown name, an empty name
// and a missing icon all give nullopt, and the view draws its dot instead.
TEST(ListModel, ARowSymbolTheCatalogueCannotDrawFallsBackToTheDot)
{
    const ListModel model = listModel(item(R"({"title":"T","type":"list","value":[
        {"text":"a","icon":"checkmark"},{"text":"b","icon":"no.such.symbol"},{"text":"c","icon":""},{"text":"d"}]})"));
    ASSERT_EQ(model.rows.size(), 4u);
    EXPECT_EQ(model.rows[0].icon, "checkmark");
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_EQ(model.rows[i].icon, std::nullopt) << model.rows[i].text;
}

TEST(ListModel, ItemURL)
{
    const struct
    {
        std::optional<std::string> url;
        std::optional<std::string> subtitle;
        std::optional<std::string> expected;
    } cases[] = {
        { "https://a.example/x", std::nullopt, "https://a.example/x" },
        { "https://a.example/x", "b.example", "https://a.example/x" }, // the url wins
        { std::nullopt, "github.com/quill", "https://github.com/quill" },
        { "not a url", "b.example", "https://b.example" }, // a url that does not parse falls through
        { std::nullopt, "ftp://files.example/a", "ftp://files.example/a" },
        { std::nullopt, "see b.example now", std::nullopt }, // a space
        { std::nullopt, "no dot here", std::nullopt },
        { std::nullopt, "version 1.2", std::nullopt },
        { std::nullopt, std::nullopt, std::nullopt },
        { "example.com", std::nullopt, "example.com" }, // parses, without a scheme
    };
    for (const auto &c : cases) {
        ListItemData row;
        row.text = "t";
        row.url = c.url;
        row.subtitle = c.subtitle;
        const auto url = listItemURL(row);
        // The presence check is an ASSERT, so the value below is read only when both sides have
        // one.
        ASSERT_EQ(url.has_value(), c.expected.has_value())
            << c.url.value_or("-") << " " << c.subtitle.value_or("-");
        if (url) {
            EXPECT_EQ(url->toString(QUrl::FullyEncoded).toStdString(), *c.expected);
        }
    }
}

// --- Message

CardData messageItem(const std::string &text, const std::string &extra = "{}")
{
    Json json = Json::parse(R"({"title":"","type":"message"})");
    json["value"] = text;
    // The default "{}" leaves the item unchanged. Any other extra replaces top-level keys whole.
    json.update(Json::parse(extra));
    return CardData::fromJson(json);
}

// isSent is true only for the exact word "sent". "Sent" and "sent " both give a received bubble,
// which is gray with primary text.
TEST(MessageModel, SentOnlyForTheExactWordAndItsColours)
{
    const MessageModel sent = messageModel(messageItem("hi", R"({"displayMode":"sent"})"));
    EXPECT_TRUE(sent.isSent);
    EXPECT_EQ(sent.textColor, systemColor(SystemColor::white));
    EXPECT_EQ(sent.bubbleBase, systemColor(SystemColor::blue));
    for (const char *mode : { R"({"displayMode":"Sent"})", R"({"displayMode":"sent "})", "{}" }) {
        const MessageModel received = messageModel(messageItem("hi", mode));
        EXPECT_FALSE(received.isSent) << mode;
        EXPECT_EQ(received.bubbleBase, systemColor(SystemColor::gray)) << mode;
        EXPECT_EQ(received.textColor, systemColor(SystemColor::primary)) << mode;
    }
    // color tints both the bubble and the avatar. An emoji makes the avatar an emoji lead, and
    // with neither the avatar kind is none.
    const MessageModel tinted = messageModel(messageItem("hi", R"({"color":"green","emoji":"🙂"})"));
    EXPECT_EQ(tinted.bubbleBase, systemColor(SystemColor::green));
    EXPECT_EQ(tinted.avatarBase, systemColor(SystemColor::green));
    EXPECT_EQ(tinted.avatar.kind, ItemLead::Kind::emoji);
    EXPECT_EQ(messageModel(messageItem("hi")).avatar.kind, ItemLead::Kind::none);
    // Another kind: an empty bubble.
    EXPECT_TRUE(
        messageModel(item(R"({"title":"","type":"text","value":"https://a.example"})")).text.isEmpty());
}

TEST(MessageModel, LinksRunToTheNextWhiteSpace)
{
    const struct
    {
        std::string text;
        std::vector<std::string> runs;
        std::vector<std::string> links;
    } cases[] = {
        { "See https://a.example/x.", { "https://a.example/x." }, { "https://a.example/x." } },
        { "(HTTPS://A.example/y)", { "HTTPS://A.example/y)" }, { "https://a.example/y)" } },
        { "one http://a.example two https://b.example",
          { "http://a.example", "https://b.example" },
          { "http://a.example", "https://b.example" } },
        { "https://a.example after", { "https://a.example" }, { "https://a.example" } },
        { "bad https://a.example/%zz end", { "https://a.example/%zz" }, {} }, // underlined, not opened
        { "no links here", {}, {} },
    };
    for (const auto &c : cases) {
        const MessageModel model = messageModel(messageItem(c.text));
        std::vector<std::string> runs;
        // Each run is a start and a length inside model.text, a QString, so both count UTF-16
        // units, not bytes.
        for (const auto &[start, length] : model.linkRuns)
            runs.push_back(model.text.mid(start, length).toStdString());
        EXPECT_EQ(runs, c.runs) << c.text;
        std::vector<std::string> links;
        for (const QUrl &url : model.links)
            links.push_back(url.toString(QUrl::FullyEncoded).toStdString());
        EXPECT_EQ(links, c.links) << c.text;
    }
}

// The trimmed text becomes the image source when it is an http or https URL ending in an image
// extension, in any case and with a query allowed, or when it starts with lowercase "data:". An
// image field is used in place of the text. imageOnly holds when the text is blank or is the image
// itself; "word" next to an image field gives a source but not imageOnly.
TEST(MessageModel, ImageSourceAndImageOnly)
{
    const struct
    {
        std::string text;
        std::string extra;
        std::optional<std::string> source;
        bool imageOnly;
    } cases[] = {
        { "  https://x.example/cat.PNG \n", "{}", "https://x.example/cat.PNG", true },
        { "http://x.example/a/b.webp?size=2", "{}", "http://x.example/a/b.webp?size=2", true },
        { "https://x.example/cat.txt", "{}", std::nullopt, false },
        { "ftp://x.example/cat.png", "{}", std::nullopt, false },
        { "look https://x.example/cat.png", "{}", std::nullopt, false },
        { "data:image/png;base64,iVBORw0KGgo=", "{}", "data:image/png;base64,iVBORw0KGgo=", true },
        { "Data:image/png;base64,iVBORw0KGgo=", "{}", std::nullopt, false },
        { "   ", R"({"image":"https://x.example/p.jpg"})", "https://x.example/p.jpg", true },
        { "word", R"({"image":"https://x.example/p"})", "https://x.example/p", false },
        { "", R"({"image":""})", std::nullopt, false },
        { "", "{}", std::nullopt, false },
    };
    for (const auto &c : cases) {
        const MessageModel model = messageModel(messageItem(c.text, c.extra));
        EXPECT_EQ(model.imageSource, c.source) << c.text << " " << c.extra;
        EXPECT_EQ(model.imageOnly, c.imageOnly) << c.text << " " << c.extra;
    }
}

// --- Map

MapPin pinAt(double latitude, double longitude)
{
    // Each test pin is a red "mappin" with an empty label, so only its position matters.
    return MapPin { latitude, longitude, {}, "mappin", systemColor(SystemColor::red) };
}

// One pin gets spans of 0.01. For two pins 10 and 11, the centre is 10.5 and the span is 1 times
// 1.4; equal longitudes floor to 0.01. Spans of 0.004 and 0.002 scaled by 1.4 are still below
// 0.01, so both floor. In the polar case the centre clamps to 85.05, but the spans come from the
// raw extents: 0.5 times 1.4 is 0.7. No pins give the value-initialised region.
TEST(MapModel, FittedRegions)
{
    const struct
    {
        std::vector<MapPin> pins;
        MapRegion region;
    } cases[] = {
        { { pinAt(52.52, 13.405) }, { 52.52, 13.405, 0.01, 0.01 } },
        { { pinAt(10, 20), pinAt(11, 20) }, { 10.5, 20, 1.4, 0.01 } },
        { { pinAt(10, 20), pinAt(10.004, 20.002) }, { 10.002, 20.001, 0.01, 0.01 } },
        // Wider than the globe: clamped to 180 by 360.
        { { pinAt(-80, -179), pinAt(80, 179) }, { 0, 0, 180, 360 } },
        // Latitudes past what Web Mercator draws.
        { { pinAt(89, 0), pinAt(89.5, 1) }, { 85.05, 0.5, 0.7, 1.4 } },
        { {}, {} },
    };
    for (const auto &c : cases) {
        const MapRegion region = fittedRegion(c.pins);
        // Exact values within 1e-9 pin the 1.4 factor and the floors down, not just their
        // direction.
        EXPECT_NEAR(region.latitude, c.region.latitude, 1e-9);
        EXPECT_NEAR(region.longitude, c.region.longitude, 1e-9);
        EXPECT_NEAR(region.latitudeSpan, c.region.latitudeSpan, 1e-9);
        EXPECT_NEAR(region.longitudeSpan, c.region.longitudeSpan, 1e-9);
    }
}

TEST(MapModel, CountPinsAndColours)
{
    // A marker's colour is its own when it parses, then the item's color, then red. Its symbol is
    // its icon, then "mappin". The count text is plural for three markers and singular for one.
    const MapModel model = mapModel(item(R"({"title":"Sites","type":"map","color":"green","value":{"markers":[
        {"lat":1,"lng":2,"label":"A","color":"blue","icon":"star"},{"lat":3,"lng":4},{"lat":5,"lng":6,"color":"nope"}]}})"));
    EXPECT_EQ(model.countText, "3 markers");
    ASSERT_EQ(model.pins.size(), 3u);
    EXPECT_EQ(model.pins[0].color, systemColor(SystemColor::blue));
    EXPECT_EQ(model.pins[0].symbol, "star");
    EXPECT_EQ(model.pins[0].label, "A");
    EXPECT_EQ(model.pins[1].color, systemColor(SystemColor::green));
    EXPECT_EQ(model.pins[1].symbol, "mappin");
    EXPECT_EQ(model.pins[2].color, systemColor(SystemColor::green));
    const MapModel one =
        mapModel(item(R"({"title":"","type":"map","value":{"markers":[{"lat":1,"lng":2}]}})"));
    EXPECT_EQ(one.countText, "1 marker");
    EXPECT_EQ(one.pins[0].color, systemColor(SystemColor::red));
    // A non-map item gives no pins.
    EXPECT_TRUE(mapModel(item(R"({"title":"","type":"text","value":"x"})")).pins.empty());
}

TEST(MapModel, ProjectedPositions)
{
    // A 10 by 10 degree region is fitted into 200 by 100 points. Height is the tighter axis, so 10
    // degrees of latitude span the full 100 points.
    const MapRegion region { 0, 0, 10, 10 };
    const QSizeF size(200, 100);
    // The height limits: 10 degrees of latitude fill the 100 points, the centre sits in the middle.
    EXPECT_NEAR(mapPoint(0, 0, region, size).x(), 100, 1e-9);
    EXPECT_NEAR(mapPoint(0, 0, region, size).y(), 50, 1e-9);
    // The edges are within 0.01, not exact, because Mercator spacing is not linear in latitude.
    EXPECT_NEAR(mapPoint(5, 0, region, size).y(), 0, 0.01);
    EXPECT_NEAR(mapPoint(-5, 0, region, size).y(), 100, 0.01);
    // East is right, north is up; Mercator stretches latitudes away from the equator.
    EXPECT_GT(mapPoint(0, 4, region, size).x(), 100);
    EXPECT_LT(mapPoint(4, 0, region, size).y(), 50);
    const MapRegion north { 60, 10, 1, 1 };
    // Half a degree north of a centre at 60 degrees, with a one-degree span, lands at the top
    // within half a point. This checks the projection away from the equator.
    EXPECT_NEAR(mapPoint(60.5, 10, north, size).y(), 0, 0.5);
    EXPECT_NEAR(mapPoint(60, 10, north, size).x(), 100, 1e-9);
}

// A map with thousands of markers draws a label only where it can be read: in the frame, clear
// of the labels drawn before it, and a few dozen at most; each label lays out a short text.
TEST(MapModel, LabelsOnlyWhereTheyCanBeRead)
{
    const QRectF frame(0, 0, 300, 180);
    // Every label box is 60 by 14 points, inside a 300 by 180 frame.
    const auto box = [](double x, double y) { return QRectF(x, y, 60, 14); };
    std::vector<QRectF> crowd;
    // 20000 boxes on a 240 by 166 grid, so most of them overlap and many run past the frame.
    for (int i = 0; i < 20000; ++i)
        crowd.push_back(box(i % 240, (i / 240) % 166));
    const struct
    {
        const char *name;
        std::vector<QRectF> boxes;
        std::size_t maxLabels;
        std::vector<std::size_t> drawn;
    } cases[] = {
        { "apart", { box(0, 0), box(100, 0), box(0, 50) }, kMaxMapLabels, { 0, 1, 2 } },
        { "the first of two overlapping", { box(0, 0), box(30, 5), box(100, 0) }, kMaxMapLabels, { 0, 2 } },
        { "none outside the frame", { box(-10, 0), box(250, 0), box(0, 170), box(10, 10) }, kMaxMapLabels, { 3 } },
        { "none for a pin without one", { QRectF(), box(0, 0) }, kMaxMapLabels, { 1 } },
        { "at most the limit", { box(0, 0), box(100, 0), box(200, 0) }, 2, { 0, 1 } },
    };
    for (const auto &c : cases)
        EXPECT_EQ(readableLabels(c.boxes, frame, c.maxLabels), c.drawn) << c.name;
    // Uses the default limit. Most of the crowd overlaps, but at least one label must still be
    // drawn.
    const std::vector<std::size_t> drawn = readableLabels(crowd, frame);
    EXPECT_LE(drawn.size(), kMaxMapLabels);
    EXPECT_FALSE(drawn.empty());

    Json markers = Json::array();
    // A label of 100000 characters must come out no longer than kMapLabelCharacters plus one
    // character.
    markers.push_back({ { "lat", 1 }, { "lng", 2 }, { "label", std::string(100000, 'L') } });
    Json map = { { "title", "Sites" }, { "type", "map" }, { "value", { { "markers", markers } } } };
    const MapModel model = mapModel(CardData::fromJson(map));
    EXPECT_LE(QString::fromStdString(model.pins.at(0).label).size(), kMapLabelCharacters + 1);
}

// --- QR code

TEST(QRCodeModel, BottomLineAndHeader)
{
    const std::string forty = "0123456789012345678901234567890123456789";
    const std::string accents = "\u00e9\u0301"; // one character of two code points
    const struct
    {
        std::string extra;
        std::string content;
        std::optional<std::string> bottom;
    } cases[] = {
        { "{}", forty, forty },
        { "{}", forty + "x", forty + "..." },
        { "{}", std::string(39, 'a') + accents + "b", std::string(39, 'a') + accents + "..." },
        { R"({"subtitle":""})", forty + "x", std::string() },
        { R"({"subtitle":"Scan me"})", "x", "Scan me" },
        { "{}", "", std::nullopt },
    };
    for (const auto &c : cases) {
        Json json = Json::parse(R"({"title":"Wi-Fi","type":"qrcode"})");
        json["value"] = c.content;
        json.update(Json::parse(c.extra));
        EXPECT_EQ(qrCodeModel(CardData::fromJson(json)).bottomLine, c.bottom) << c.content << " " << c.extra;
    }
    // As in the other models, icon wins over emoji.
    const QRCodeModel both = qrCodeModel(
        item(R"({"title":"T","type":"qrcode","value":"x","icon":"link","emoji":"x","color":"red"})"));
    EXPECT_EQ(both.lead, (ItemLead { ItemLead::Kind::symbol, "link", systemColor(SystemColor::red) }));
    const QRCodeModel plain =
        qrCodeModel(item(R"({"title":"T","type":"qrcode","value":"x","iconColor":"nope"})"));
    // An iconColor that does not parse, with no icon or emoji, gives no lead kind and the primary
    // tint.
    EXPECT_EQ(plain.lead.kind, ItemLead::Kind::none);
    EXPECT_EQ(plain.lead.tint, systemColor(SystemColor::primary));
    EXPECT_TRUE(qrCodeModel(item(R"({"title":"T","type":"text","value":"x"})")).content.empty());
}

// A text past what the largest code holds gets no code and says why, instead of "No data"; the
// line under it is worked out from the text's beginning alone.
TEST(QRCodeModel, TextNoCodeHoldsIsAnError)
{
    // The boundary is between 2331 and 2332 bytes of 'q': 2331 still encodes, 2332 gets the error
    // placeholder. Even a 100000-byte text still gets a 40-character bottom line.
    const struct
    {
        std::size_t bytes;
        std::string placeholder;
    } cases[] = {
        { 0, "No data" },
        { 2331, "No data" }, // still a code: the placeholder does not show
        { 2332, "Too long for a QR code" },
        { 100'000, "Too long for a QR code" },
    };
    for (const auto &c : cases) {
        Json json = Json::parse(R"({"title":"T","type":"qrcode"})");
        json["value"] = std::string(c.bytes, 'q');
        const QRCodeModel model = qrCodeModel(CardData::fromJson(json));
        EXPECT_EQ(model.placeholderText, c.placeholder) << c.bytes;
        if (c.bytes > 40) {
            EXPECT_EQ(model.bottomLine, std::string(40, 'q') + "...") << c.bytes;
        }
    }
    // The renderer confirms the boundary directly, so the model and the renderer agree on the same
    // limit.
    EXPECT_FALSE(qrCodeImage(std::string(2331, 'q')).isNull());
}

TEST(QRCodeModel, CodeImages)
{
    const QImage code = qrCodeImage("https://example.com");
    ASSERT_FALSE(code.isNull());
    // Version 2 (25 modules) plus 4 quiet modules each side, 10 pixels a module.
    EXPECT_EQ(code.width(), (25 + 8) * 10);
    // Pixel 15 falls inside the first 40 pixels, the quiet zone, so it is white.
    EXPECT_EQ(code.pixelColor(15, 15), QColor(Qt::white));
    EXPECT_EQ(code.pixelColor(45, 45), QColor(Qt::black)); // the finder's corner
    EXPECT_TRUE(qrCodeImage("").isNull());
    // Empty input and input too long to encode both give a null image.
    EXPECT_TRUE(qrCodeImage(std::string(5000, 'x')).isNull());
}

} // namespace
} // namespace quillpane
