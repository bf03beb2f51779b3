#include "model/records/PushData.h"

#include "model/CardData.h"
#include "model/Json.h"
#include "model/PushBounds.h"
#include "model/PushConversion.h"
#include "model/Uuid.h"
#include "model/records/RecordJson.h"

namespace quillpane {

namespace {

// Follows where the reader is in a push's text and leaves out, as it reads, what a card would
// not keep of it (model/PushBounds.h): the elements of an actions list past the ones it keeps
// (the card's own "actions" and each top-level item's), items past the card's share, array
// elements inside a value past its share, and the end of an overlong text. The library reports
// where each value starts and its depth, but not where a left-out container ends, so the path
// is cut back to the depth of every event.
class PushTextFilter
{
public:
    // `at`: the keys of the objects that lead from the document to the push ({} for a push
    // that is the document itself).
    explicit PushTextFilter(std::vector<std::string> at)
        : m_at(std::move(at))
    {
    }

    bool operator()(int depth, Json::parse_event_t event, Json &parsed)
    {
        using Event = Json::parse_event_t;
        const auto level = static_cast<std::size_t>(depth);
        switch (event) {
        case Event::object_start:
        case Event::array_start: {
            m_path.resize(level);
            const bool keep = takeElement();
            const bool array = event == Event::array_start;
            Level opened { array, {}, 0, Share::none, !keep };
            // A value's entries: the value as an array, or an array that is its member.
            opened.entries = keep && array &&
                (opensValue() || (!m_path.empty() && m_path.back().valueRoot && !m_path.back().array));
            opened.valueRoot = keep && opensValue();
            if (keep) {
                if (opensValue()) {
                    m_valueElementsLeft = pushbounds::kMaxValueElements;
                    if (array)
                        opened.share = Share::value;
                } else if (array) {
                    opened.share = opensActions() ? Share::actions
                        : opensItems()            ? Share::items
                        : insideValue()           ? Share::value
                                                  : Share::none;
                }
            }
            opened.inValue = keep && (opensValue() || insideValue());
            m_path.push_back(std::move(opened));
            return keep;
        }
        case Event::key:
        {
            m_path.resize(level);
            // A key this long is no name a reader looks for; its member is left out.
            const auto &key = parsed.get_ref<const std::string &>();
            if (key.size() > pushbounds::kMaxTextBytes)
                return false;
            if (!m_path.empty())
                m_path.back().key = key;
            return true;
        }
        case Event::value:
            m_path.resize(level);
            if (!takeElement())
                return false;
            if (parsed.is_string())
                pushbounds::cutText(parsed.get_ref<std::string &>());
            return true;
        case Event::object_end:
        case Event::array_end:
            m_path.resize(level);
            return true;
        }
        return true;
    }

private:
    // Which share an array's elements count against.
    enum class Share { none, actions, items, value };

    struct Level
    {
        bool array = false;
        std::string key; // an object's key being read
        std::size_t elements = 0; // an array's elements begun
        Share share = Share::none;
        bool dropped = false; // left out: nothing inside it counts
        bool inValue = false; // inside an item's or the push's value
        bool valueRoot = false; // an item's or the push's value itself
        bool entries = false; // a value's entries (list rows, map markers)
        bool witness = false; // kept one element past its share
    };

    // Counts a value begun inside the innermost container; false for one past its share.
    bool takeElement()
    {
        if (m_path.empty())
            return true;
        Level &inner = m_path.back();
        if (inner.dropped)
            return false;
        switch (inner.share) {
        case Share::none:
            return true;
        case Share::actions:
            return ++inner.elements <= CardAction::kMaxPerList;
        case Share::items:
            return ++inner.elements <= pushbounds::kMaxItems;
        case Share::value:
            if (++inner.elements > pushbounds::kMaxElements || m_valueElementsLeft == 0) {
                // The entries keep the first element past their share: the card store cuts it
                // again and so learns that the value was cut.
                if (!inner.entries || inner.witness)
                    return false;
                inner.witness = true;
                return true;
            }
            --m_valueElementsLeft;
            return true;
        }
        return true;
    }

    // The key under which the container now beginning sits, when its parent is an object.
    bool under(const char *key) const { return !m_path.empty() && !m_path.back().array && m_path.back().key == key; }
    // Whether the innermost container is the push itself.
    bool inPush() const
    {
        if (m_path.size() != m_at.size() + 1)
            return false;
        for (std::size_t i = 0; i < m_at.size(); ++i)
            if (m_path[i].array || m_path[i].key != m_at[i])
                return false;
        return true;
    }
    // Whether the innermost container is one of the push's items.
    bool inItem() const
    {
        const std::size_t push = m_at.size();
        if (m_path.size() != push + 3 || m_path[push].array || m_path[push].key != "items" || !m_path[push + 1].array)
            return false;
        for (std::size_t i = 0; i < push; ++i)
            if (m_path[i].array || m_path[i].key != m_at[i])
                return false;
        return true;
    }

    // Whether the array now beginning is the card's "actions" or a top-level item's.
    bool opensActions() const { return (inPush() || inItem()) && under("actions"); }
    bool opensItems() const { return inPush() && under("items"); }
    // Whether the container now beginning is the push's "value" or a top-level item's.
    bool opensValue() const { return (inPush() || inItem()) && under("value"); }
    bool insideValue() const { return !m_path.empty() && m_path.back().inValue; }

    std::vector<std::string> m_at;
    std::vector<Level> m_path;
    std::size_t m_valueElementsLeft = 0;
};

} // namespace

Json PushData::parseText(std::string_view text, std::vector<std::string> at)
{
    // A short text makes a small tree whatever it holds, and reading it whole costs half as
    // much: what a card would not keep is then left out by fromJson and the card store.
    if (text.size() <= kWholeTextBytes)
        return json::parse(text);
    PushTextFilter filter(std::move(at));
    return json::parse(text, [&filter](int depth, Json::parse_event_t event, Json &parsed) {
        return filter(depth, event, parsed);
    });
}

PushData PushData::fromJson(const Json &value, const std::string &path)
{
    json::ObjectReader r(value, path);
    PushData p;
    p.card = r.optionalString("card").value_or(std::string());
    p.workspace_id = r.optionalString("workspace_id");

    if (const Json *v = r.find("value"))
        p.value = AnyCodable::fromJson(*v);
    p.title = r.optionalString("title");
    p.type = r.optionalString("type");
    p.format = r.optionalString("format");
    p.columns = r.optionalInt64("columns");
    p.menuBar = r.optionalBool("menuBar");
    p.menuBarBackground = r.optionalString("menuBarBackground");
    if (const Json *n = r.find("notification"))
        p.notification = PushNotification::fromJson(*n, r.pathOf("notification"));
    if (const Json *actions = r.find("actions"))
        p.actions = CardAction::listFromJson(*actions, r.pathOf("actions"));
    // The card's own actions first; its items' share what is left.
    if (const Json *items = r.find("items"))
        p.items = PushItem::listFromJson(*items, r.pathOf("items"), p.actionBudgetForItems());
    return p;
}

Json toJson(const PushData &p)
{
    using recordjson::putIfPresent;
    Json out = Json::object();
    out["card"] = p.card;
    putIfPresent(out, "workspace_id", p.workspace_id);
    putIfPresent(out, "items", p.items, recordjson::writeList<PushItem>);
    putIfPresent(out, "value", p.value, json::viaToJson);
    putIfPresent(out, "title", p.title);
    putIfPresent(out, "type", p.type);
    putIfPresent(out, "format", p.format);
    putIfPresent(out, "columns", p.columns);
    putIfPresent(out, "menuBar", p.menuBar);
    putIfPresent(out, "menuBarBackground", p.menuBarBackground);
    putIfPresent(out, "notification", p.notification, json::viaToJson);
    putIfPresent(out, "actions", p.actions, json::viaToJson);
    return out;
}

void to_json(Json &out, const PushData &push)
{
    out = toJson(push);
}

void from_json(const Json &in, PushData &push)
{
    push = PushData::fromJson(in);
}

std::vector<CardData> PushData::toCardItems(bool defaultMenuBar,
                                            const std::optional<std::string> &defaultMenuBarBackground,
                                            const std::optional<std::string> &defaultMenuBarTextColor,
                                            const Clock &clock) const
{
    std::vector<CardData> out;
    if (items) {
        out.reserve(items->size());
        for (const auto &item : *items)
            out.push_back(
                item.toCardData(defaultMenuBar, defaultMenuBarBackground, defaultMenuBarTextColor, clock));
        return out;
    }
    if (!value)
        return out;

    const std::optional<CardValueType> named = type ? cardValueTypeFromRawValue(*type) : std::nullopt;
    const CardValueType kind = named.value_or(CardValueType::text);

    CardData d;
    d.id = Uuid::random().toString();
    d.title = title.value_or("Value");
    d.setValue(pushedBareValue(kind, *value, clock));
    d.valueCut = valueCut;
    d.menuBar = menuBar.value_or(defaultMenuBar);
    d.menuBarBackground = menuBarBackground ? menuBarBackground : defaultMenuBarBackground;
    d.format = format;
    out.push_back(std::move(d));
    return out;
}

} // namespace quillpane
