#include "model/records/PushText.h"

#include "model/PushBounds.h"
#include "model/records/CardAction.h"
#include "model/records/DisplayRule.h"
#include "model/records/PushItem.h"

#include <optional>

namespace quillpane {

namespace {

using pushbounds::Cut;
using pushbounds::Element;
using pushbounds::Field;
using pushbounds::Record;

// Follows where the reader is in a push's text and, as kFields and kBounds say, cuts each text
// of the push, keeps each list's first elements and each value's share. The library reports
// where each value starts and its depth, but not where a left-out container ends, so the path
// is cut back to the depth of every event.
class PushTextFilter
{
public:
    using Moved = std::vector<std::pair<std::string, std::string>>;

    PushTextFilter(const PushText::Reading &reading, Moved &moved, PushCuts &cuts)
        : m_reading(reading)
        , m_moved(moved)
        , m_cuts(cuts)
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
            const Admit admit = admitElement();
            if (admit == Admit::leave)
                return false;
            Level opened = open(event == Event::array_start);
            opened.candidate = admit == Admit::check;
            opened.uncounted = opened.candidate || m_witness || (!m_path.empty() && m_path.back().uncounted);
            opened.movedMark = m_moved.size();
            m_path.push_back(std::move(opened));
            return true;
        }
        case Event::key: {
            m_path.resize(level);
            Level &object = m_path.back();
            // A key this long is no name a reader looks for; its member is left out.
            const auto &key = parsed.get_ref<const std::string &>();
            if ((object.role == Role::record || object.role == Role::value) && key.size() > pushbounds::kMaxTextBytes)
                return false;
            object.key = key;
            return true;
        }
        case Event::value: {
            m_path.resize(level);
            const Admit admit = admitElement();
            if (admit == Admit::leave)
                return false;
            if (parsed.is_string() && isText()) {
                std::string &text = parsed.get_ref<std::string &>();
                // Counted only where it stays: not in an element that may yet be left out.
                if (pushbounds::cutText(text) && admit == Admit::keep && !m_witness &&
                    (m_path.empty() || !m_path.back().uncounted))
                    m_cuts.countText(text.starts_with("data:"));
            }
            if (admit == Admit::check) {
                if (takes(m_path.back(), parsed))
                    return false;
                keepStandIn(m_path.size());
            }
            return true;
        }
        case Event::object_end:
        case Event::array_end: {
            // The container that ends is at `level`; what lay deeper was cut back already.
            m_path.resize(level + 1);
            const Level closed = std::move(m_path.back());
            m_path.pop_back();
            if (closed.role == Role::list && closed.list->element == Element::item && !closed.uncounted &&
                closed.elements > pushbounds::limit(closed.list->bound))
                m_cuts.itemsSent = closed.elements;
            if (!closed.candidate)
                return true;
            if (takes(m_path.back(), parsed)) {
                m_moved.resize(closed.movedMark); // what was placed inside it goes with it
                return false;
            }
            keepStandIn(level);
            return true;
        }
        }
        return true;
    }

private:
    enum class Role : std::uint8_t {
        none, // kept as it is
        lead, // on the way to the push (an MCP call's "params")
        record, // the push, its notification, one of its items
        list, // a list with a bound
        value, // inside a value
    };
    // What becomes of an element begun in an array.
    enum class Admit : std::uint8_t { keep, check, leave };

    struct Level
    {
        bool array = false;
        Role role = Role::none;
        Record record = Record::push; // Role::record
        std::size_t lead = 0; // Role::lead: the index in `at` of the key that leads on
        const Field *list = nullptr; // Role::list
        bool valueTop = false; // Role::value: the value itself is this array
        bool valueRoot = false; // Role::value: the value itself (an array or an object)
        bool entries = false; // Role::value: the value's entries (its own elements, or a member's)
        bool witness = false; // entries: one element past the share was kept
        std::string key; // an object's key being read
        std::size_t elements = 0; // an array's elements begun
        std::size_t kept = 0; // an array's elements kept
        std::size_t keptIndex = 0; // the element being read: its index among those kept
        bool standIn = false; // an element the road refuses is kept: the rest are left out unread
        bool candidate = false; // an element past a bound, read to be checked at its end
        bool uncounted = false; // a candidate or a witness, or inside one: its cuts are not told
        std::size_t movedMark = 0; // m_moved's size when it began
    };

    Admit admitElement()
    {
        m_witness = false;
        if (m_path.empty() || !m_path.back().array)
            return Admit::keep;
        Level &array = m_path.back();
        ++array.elements;
        Admit admit = Admit::keep;
        if (array.role == Role::list) {
            if (array.elements > pushbounds::limit(array.list->bound))
                admit = array.standIn ? Admit::leave : Admit::check;
        } else if (array.role == Role::value) {
            if (array.elements > pushbounds::kMaxElements || m_valueElementsLeft == 0) {
                // The entries keep the first element past their share: the card store cuts it
                // again and so learns that the value was cut (its count badge says so).
                if (array.entries && !array.witness && !array.standIn)
                    array.witness = m_witness = true;
                else
                    admit = array.valueTop && m_reading.takesValueElement && !array.standIn ? Admit::check
                                                                                             : Admit::leave;
            } else
                --m_valueElementsLeft;
        }
        array.keptIndex = array.kept;
        if (admit == Admit::keep)
            ++array.kept;
        return admit;
    }

    // The level of a container that begins inside the innermost one.
    Level open(bool array)
    {
        Level opened;
        opened.array = array;
        const std::vector<std::string> &at = m_reading.at;
        const auto becomes = [&opened, array](Role role, Record record = Record::push) {
            opened.role = role;
            opened.record = record;
            if (role == Role::record && array)
                opened.role = Role::none; // no record is an array: its decoding fails anyway
        };
        if (m_path.empty()) {
            becomes(at.empty() ? Role::record : Role::lead);
            return opened;
        }
        const Level &parent = m_path.back();
        switch (parent.role) {
        case Role::none:
            break;
        case Role::lead:
            if (!parent.array && parent.key == at[parent.lead]) {
                if (parent.lead + 1 == at.size())
                    becomes(Role::record);
                else if (!array) {
                    opened.role = Role::lead;
                    opened.lead = parent.lead + 1;
                }
            }
            break;
        case Role::record:
            if (const Field *f = pushbounds::field(parent.record, parent.key)) {
                switch (f->cut) {
                case Cut::text:
                    break;
                case Cut::value:
                    opened.role = Role::value;
                    opened.valueTop = array;
                    opened.valueRoot = true;
                    opened.entries = array;
                    m_valueElementsLeft = pushbounds::kMaxValueElements;
                    break;
                case Cut::list:
                    if (array) {
                        opened.role = Role::list;
                        opened.list = f;
                    }
                    break;
                case Cut::record:
                    becomes(Role::record, recordOf(f->element));
                    break;
                }
            }
            break;
        case Role::list:
            if (parent.list->element == Element::item)
                becomes(Role::record, Record::item);
            break;
        case Role::value:
            opened.role = Role::value;
            opened.entries = array && parent.valueRoot && !parent.array;
            break;
        }
        return opened;
    }

    static Record recordOf(Element element)
    {
        return element == Element::item ? Record::item : Record::notification;
    }

    // Whether a text begun now is one a bound cuts.
    bool isText() const
    {
        if (m_path.empty())
            return false;
        const Level &parent = m_path.back();
        if (parent.role == Role::value)
            return true;
        if (parent.role != Role::record)
            return false;
        const Field *f = pushbounds::field(parent.record, parent.key);
        return f && (f->cut == Cut::text || f->cut == Cut::value);
    }

    // Whether the road takes `element`, left out of `array` past its bound.
    bool takes(const Level &array, const Json &element) const
    {
        const auto reads = [](auto &&read) {
            try {
                read();
                return true;
            } catch (const std::exception &) {
                return false;
            }
        };
        if (array.role == Role::value)
            return m_reading.takesValueElement(element);
        switch (array.list->element) {
        case Element::item:
            if (m_reading.takesItem)
                return m_reading.takesItem(element);
            return reads([&] { PushItem::fromJson(element); });
        case Element::action:
            return reads([&] { CardAction::fromJson(element); });
        case Element::rule:
            return reads([&] { DisplayRule::fromJson(element); });
        case Element::number:
            return reads([&] { json::asDouble(element, {}); });
        case Element::notification:
        case Element::none:
            break;
        }
        return true;
    }

    // Keeps the element being read in the array at `arrayLevel - 1` as its list's stand-in, and
    // where it stands in the text.
    void keepStandIn(std::size_t arrayLevel)
    {
        Level &array = m_path[arrayLevel - 1];
        array.standIn = true;
        ++array.kept;
        std::string kept, text;
        for (std::size_t i = m_reading.at.size(); i < arrayLevel; ++i) {
            const Level &l = m_path[i];
            if (l.array) {
                kept = json::indexPath(kept, l.keptIndex);
                text = json::indexPath(text, l.elements - 1);
            } else {
                kept = json::childPath(kept, l.key);
                text = json::childPath(text, l.key);
            }
        }
        if (kept != text)
            m_moved.emplace_back(std::move(kept), std::move(text));
    }

    const PushText::Reading &m_reading;
    Moved &m_moved;
    PushCuts &m_cuts;
    std::vector<Level> m_path;
    // The element admitted last is its entries' witness: kept only to be cut by the card store.
    bool m_witness = false;
    std::size_t m_valueElementsLeft = 0;
};

} // namespace

PushText PushText::read(std::string_view text, const Reading &reading)
{
    PushText out;
    // A short text makes a small tree whatever it holds, and reading it whole costs half as
    // much: what a card would not keep is then left out by the card store.
    if (text.size() <= kWholeTextBytes) {
        out.m_json = json::parse(text);
        return out;
    }
    PushTextFilter filter(reading, out.m_moved, out.m_cuts);
    out.m_json = json::parse(text, [&filter](int depth, Json::parse_event_t event, Json &parsed) {
        return filter(depth, event, parsed);
    });
    return out;
}

DecodeError PushText::inText(const DecodeError &error) const
{
    const std::string &path = error.path();
    const std::pair<std::string, std::string> *best = nullptr;
    for (const auto &moved : m_moved) {
        const std::string &kept = moved.first;
        const bool under = path.starts_with(kept) &&
            (path.size() == kept.size() || path[kept.size()] == '.' || path[kept.size()] == '[');
        if (under && (!best || kept.size() > best->first.size()))
            best = &moved;
    }
    if (!best)
        return error;
    return DecodeError(best->second + path.substr(best->first.size()), error.problem());
}

} // namespace quillpane
