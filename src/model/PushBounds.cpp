#include "model/PushBounds.h"

#include "model/records/AnyCodable.h"
#include "model/records/PushData.h"

#include <algorithm>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace quillpane::pushbounds {

namespace {

// Where an overlong `text` is cut so that, with kCutMark after it, it fits its limit: never
// inside a character's UTF-8 sequence.
std::size_t cutPoint(std::string_view text)
{
    std::size_t end = std::min(textLimit(text) - kCutMark.size(), text.size());
    while (end > 0 && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return end;
}

std::string cutCopy(std::string_view text)
{
    std::string out(text.substr(0, cutPoint(text)));
    out += kCutMark;
    return out;
}

// The members of each record that kFields names, row for row (checked below), so that the
// walk takes each field's cut from its row.
template<typename R, typename T> struct Member
{
    std::string_view key;
    T R::*member;
};
template<typename R, typename T> constexpr Member<R, T> member(std::string_view key, T R::*m)
{
    return { key, m };
}

constexpr auto kPushMembers = std::tuple {
    member("workspace_id", &PushData::workspace_id), member("actions", &PushData::actions),
    member("items", &PushData::items),               member("value", &PushData::value),
    member("title", &PushData::title),               member("type", &PushData::type),
    member("format", &PushData::format),             member("menuBarBackground", &PushData::menuBarBackground),
    member("notification", &PushData::notification),
};
constexpr auto kNotificationMembers = std::tuple {
    member("title", &PushNotification::title),
    member("body", &PushNotification::body),
    member("subtitle", &PushNotification::subtitle),
    member("openURL", &PushNotification::openURL),
};
constexpr auto kItemMembers = std::tuple {
    member("id", &PushItem::id),
    member("title", &PushItem::title),
    member("subtitle", &PushItem::subtitle),
    member("type", &PushItem::type),
    member("value", &PushItem::value),
    member("icon", &PushItem::icon),
    member("emoji", &PushItem::emoji),
    member("color", &PushItem::color),
    member("iconColor", &PushItem::iconColor),
    member("menuBarBackground", &PushItem::menuBarBackground),
    member("menuBarText", &PushItem::menuBarText),
    member("menuBarIcon", &PushItem::menuBarIcon),
    member("rightLabel", &PushItem::rightLabel),
    member("format", &PushItem::format),
    member("level", &PushItem::level),
    member("rules", &PushItem::rules),
    member("displayMode", &PushItem::displayMode),
    member("sparkline", &PushItem::sparkline),
    member("sparklineColor", &PushItem::sparklineColor),
    member("image", &PushItem::image),
    member("actions", &PushItem::actions),
};

constexpr std::size_t rowCount(Record record)
{
    std::size_t n = 0;
    for (const Field &f : kFields)
        n += f.record == record ? 1 : 0;
    return n;
}

// The `index`th row of `record`.
constexpr const Field &row(Record record, std::size_t index)
{
    for (const Field &f : kFields)
        if (f.record == record && index-- == 0)
            return f;
    return kFields[0]; // not reached: the members match the rows
}

template<Record record, typename Members> constexpr bool membersMatchRows(const Members &members)
{
    if (std::tuple_size_v<Members> != rowCount(record))
        return false;
    return [&]<std::size_t... K>(std::index_sequence<K...>) {
        return ((std::get<K>(members).key == row(record, K).key) && ...);
    }(std::make_index_sequence<std::tuple_size_v<Members>> {});
}
static_assert(membersMatchRows<Record::push>(kPushMembers), "each row of a push has its member, in order");
static_assert(membersMatchRows<Record::item>(kItemMembers), "each row of an item has its member, in order");
static_assert(membersMatchRows<Record::notification>(kNotificationMembers),
              "each row of a notification has its member, in order");

template<typename T> struct IsOptional : std::false_type
{
};
template<typename T> struct IsOptional<std::optional<T>> : std::true_type
{
};

// One walk over a value: whether it is within the bounds (`cut` false: it stops at the first
// excess and says so by returning a value), or the value as the bounds keep it (`cut` true).
// Nothing is returned for a value within them. `budget` is what is left of valueElements; an
// array's own elements are counted before those nested in them: the order in which a reader
// of the text meets them.
// Which arrays report to `entriesCut` that they lost elements: the value itself, and for an
// object value its members too (the rows of a list, the markers of a map), never deeper ones.
enum class Report { none, self, selfAndMembers };

// `cuts`, when given, counts the texts cut.
template<bool cut>
std::optional<AnyCodable> boundValue(const AnyCodable &value, std::size_t &budget, bool *entriesCut = nullptr,
                                     Report report = Report::none, PushCuts *cuts = nullptr)
{
    switch (value.kind()) {
    case AnyCodable::Kind::String:
        if (!isOverLimit(*value.string()))
            return std::nullopt;
        if constexpr (!cut) {
            return AnyCodable();
        } else {
            if (cuts)
                cuts->countText(value.string()->starts_with("data:"));
            return AnyCodable(cutCopy(*value.string()));
        }
    case AnyCodable::Kind::Array: {
        const AnyCodable::Array &elements = *value.array();
        std::optional<AnyCodable::Array> out;
        const auto copyFirst = [&](std::size_t count) {
            out.emplace(elements.begin(), elements.begin() + static_cast<std::ptrdiff_t>(count));
        };
        std::size_t i = 0;
        for (; i < elements.size() && i < kMaxElements && budget > 0; ++i) {
            --budget;
            if (auto element = boundValue<cut>(elements[i], budget, nullptr, Report::none, cuts)) {
                if constexpr (!cut)
                    return element;
                if (!out)
                    copyFirst(i);
                out->push_back(std::move(*element));
            } else if (out) {
                out->push_back(elements[i]);
            }
        }
        if (i < elements.size()) {
            if constexpr (!cut)
                return AnyCodable();
            if (!out)
                copyFirst(i);
            if (entriesCut && report != Report::none)
                *entriesCut = true;
        }
        if (!out)
            return std::nullopt;
        return AnyCodable(std::move(*out));
    }
    case AnyCodable::Kind::Object: {
        const AnyCodable::Object &members = *value.object();
        std::optional<AnyCodable::Object> out;
        for (const auto &[key, m] : members) {
            const bool dropKey = key.size() > kMaxTextBytes;
            // What goes with its key is not told as cut.
            auto kept = boundValue<cut>(m, budget, entriesCut,
                                        report == Report::selfAndMembers ? Report::self : Report::none,
                                        dropKey ? nullptr : cuts);
            if constexpr (!cut) {
                if (kept || dropKey)
                    return AnyCodable();
                continue;
            }
            if ((kept || dropKey) && !out)
                out.emplace(members);
            if (dropKey)
                out->erase(key);
            else if (kept)
                (*out)[key] = std::move(*kept);
        }
        if (!out)
            return std::nullopt;
        return AnyCodable(std::move(*out));
    }
    default:
        return std::nullopt;
    }
}

// The one walk of the card store over a push. On a const record it only looks (and stops at
// the first excess); on another it cuts. Each field's cut comes from its row in kFields.
class Walk
{
public:
    bool within = true;

    template<typename R> void push(R &p)
    {
        actionsLeft = kMaxActionsPerCard;
        if constexpr (cutting<R>)
            m_cuts = &p.cuts;
        record<Record::push>(p, kPushMembers);
    }

private:
    std::size_t actionsLeft = 0;
    bool *m_valueCut = nullptr;
    PushCuts *m_cuts = nullptr; // cutting: what the push tells its client was cut

    template<typename R> static constexpr bool cutting = !std::is_const_v<R>;

    template<Record rec, typename R, typename Members> void record(R &r, const Members &members)
    {
        // A record whose value has entries marks it when they are cut (pushes and items).
        bool *const outer = m_valueCut;
        if constexpr (cutting<R> && requires { r.valueCut; })
            m_valueCut = &r.valueCut;
        else
            m_valueCut = nullptr;
        [&]<std::size_t... K>(std::index_sequence<K...>) {
            // Looking only, the walk ends at the first excess.
            ((cutting<R> || within ? fieldOf<rec, K>(r.*(std::get<K>(members).member)) : void()), ...);
        }(std::make_index_sequence<std::tuple_size_v<Members>> {});
        m_valueCut = outer;
    }

    template<Record rec, std::size_t K, typename T> void fieldOf(T &f)
    {
        constexpr Field r = row(rec, K);
        using Plain = std::remove_const_t<T>;
        if constexpr (r.cut == Cut::text) {
            static_assert(std::is_same_v<Plain, std::string> || std::is_same_v<Plain, std::optional<std::string>>);
            textOf(f);
        } else if constexpr (r.cut == Cut::value) {
            static_assert(std::is_same_v<Plain, AnyCodable> || std::is_same_v<Plain, std::optional<AnyCodable>>);
            if constexpr (IsOptional<Plain>::value) {
                if (f)
                    valueOf(*f);
            } else {
                valueOf(f);
            }
        } else if constexpr (r.cut == Cut::list) {
            static_assert(IsOptional<Plain>::value);
            listOf<r.element, r.bound>(f);
        } else {
            static_assert(r.element == Element::notification && std::is_same_v<Plain, std::optional<PushNotification>>);
            if (f)
                record<Record::notification>(*f, kNotificationMembers);
        }
    }

    template<typename S> void textOf(S &text)
    {
        if constexpr (IsOptional<std::remove_const_t<S>>::value) {
            if (text)
                textOf(*text);
        } else if (isOverLimit(text)) {
            within = false;
            if constexpr (cutting<S>) {
                cutText(text);
                m_cuts->countText(text.starts_with("data:"));
            }
        }
    }

    template<typename V> void valueOf(V &v)
    {
        std::size_t budget = kMaxValueElements;
        auto kept = boundValue<cutting<V>>(v, budget, cutting<V> ? m_valueCut : nullptr, Report::selfAndMembers,
                                           cutting<V> ? m_cuts : nullptr);
        if (!kept)
            return;
        within = false;
        if constexpr (cutting<V>)
            v = std::move(*kept);
    }

    template<Element element, Bound bound, typename L> void listOf(L &list)
    {
        if (!list)
            return;
        std::size_t keep = limit(bound);
        if constexpr (element == Element::action)
            keep = std::min(keep, actionsLeft);
        if (list->size() > keep) {
            within = false;
            if constexpr (cutting<L>) {
                if constexpr (element == Element::item)
                    m_cuts->itemsSent = std::max(m_cuts->itemsSent, list->size());
                list->resize(keep);
            } else {
                return;
            }
        }
        if constexpr (element == Element::action)
            actionsLeft -= list->size();
        if constexpr (element == Element::item) {
            for (auto &item : *list) {
                if (!cutting<L> && !within)
                    return;
                record<Record::item>(item, kItemMembers);
            }
        }
    }
};

} // namespace

std::size_t textLimit(std::string_view text)
{
    return text.starts_with("data:") ? kMaxPictureBytes : kMaxTextBytes;
}

bool cutText(std::string &text)
{
    if (!isOverLimit(text))
        return false;
    text.resize(cutPoint(text));
    text += kCutMark;
    text.shrink_to_fit();
    return true;
}

AnyCodable bounded(const AnyCodable &value, bool *entriesCut)
{
    std::size_t budget = kMaxValueElements;
    auto kept = boundValue<true>(value, budget, entriesCut, Report::selfAndMembers);
    return kept ? std::move(*kept) : value;
}

bool isWithin(const PushData &push)
{
    Walk walk;
    walk.push(push);
    return walk.within;
}

void apply(PushData &push)
{
    Walk walk;
    walk.push(push);
}

} // namespace quillpane::pushbounds
