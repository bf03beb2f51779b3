#pragma once

#include "model/AvatarGroupData.h"
#include "model/CardValueType.h"
#include "model/ChecklistItem.h"
#include "model/CodeData.h"
#include "model/GaugeData.h"
#include "model/JsonFwd.h"
#include "model/LinkData.h"
#include "model/ListItemData.h"
#include "model/LogEntry.h"
#include "model/MapData.h"
#include "model/MenuData.h"
#include "model/MetricDeltaData.h"
#include "model/PipelineData.h"
#include "model/StagesData.h"
#include "model/StatusGroupData.h"
#include "model/StatusLevel.h"
#include "model/TableData.h"
#include "model/TimerData.h"

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

namespace quillpane {

// The typed value of one card item: exactly one of the 23 kinds with its payload. It has
// no JSON form of its own; it lives under an item's "value", its kind under "type".
class CardValue
{
public:
    // A status label and its level, side by side; the level is decided by whoever builds
    // the value, never derived here.
    struct Status
    {
        std::string label;
        StatusLevel level = StatusLevel::unknown;
    };

    // Alternative i is the payload of the kind whose CardValueType has the value i.
    using Payload = std::variant<std::string, // text
                                 double, // number
                                 std::vector<double>, // array
                                 double, // progress (1.0 = complete, not clamped)
                                 Status, // status
                                 std::string, // image (URL or data: URI)
                                 std::string, // message
                                 MapData, // map
                                 TimerData, // timer
                                 GaugeData, // gauge
                                 LinkData, // link
                                 std::vector<ListItemData>, // list
                                 std::string, // qrcode
                                 CodeData, // code
                                 std::vector<LogEntry>, // log
                                 StatusGroupData, // statusGroup
                                 AvatarGroupData, // avatarGroup
                                 MetricDeltaData, // metricDelta
                                 TableData, // table
                                 std::vector<ChecklistItem>, // checklist
                                 PipelineData, // pipeline
                                 MenuData, // menu
                                 StagesData>; // stages
    static_assert(std::variant_size_v<Payload> == kCardValueTypeCount);

    template<CardValueType K>
    using PayloadOf = std::variant_alternative_t<static_cast<std::size_t>(K), Payload>;

    // The empty text.
    CardValue() = default;

    template<CardValueType K> static CardValue make(PayloadOf<K> payload)
    {
        return CardValue(Payload(std::in_place_index<static_cast<std::size_t>(K)>, std::move(payload)));
    }

    static CardValue text(std::string s) { return make<CardValueType::text>(std::move(s)); }
    static CardValue number(double n) { return make<CardValueType::number>(n); }
    static CardValue array(std::vector<double> v) { return make<CardValueType::array>(std::move(v)); }
    static CardValue progress(double p) { return make<CardValueType::progress>(p); }
    static CardValue status(std::string label, StatusLevel level)
    {
        return make<CardValueType::status>(Status { std::move(label), level });
    }
    static CardValue image(std::string source) { return make<CardValueType::image>(std::move(source)); }
    static CardValue message(std::string body) { return make<CardValueType::message>(std::move(body)); }
    static CardValue map(MapData d) { return make<CardValueType::map>(std::move(d)); }
    static CardValue timer(TimerData d) { return make<CardValueType::timer>(std::move(d)); }
    static CardValue gauge(GaugeData d) { return make<CardValueType::gauge>(std::move(d)); }
    static CardValue link(LinkData d) { return make<CardValueType::link>(std::move(d)); }
    static CardValue list(std::vector<ListItemData> rows)
    {
        return make<CardValueType::list>(std::move(rows));
    }
    static CardValue qrcode(std::string s) { return make<CardValueType::qrcode>(std::move(s)); }
    static CardValue code(CodeData d) { return make<CardValueType::code>(std::move(d)); }
    static CardValue log(std::vector<LogEntry> lines) { return make<CardValueType::log>(std::move(lines)); }
    static CardValue statusGroup(StatusGroupData d) { return make<CardValueType::statusGroup>(std::move(d)); }
    static CardValue avatarGroup(AvatarGroupData d) { return make<CardValueType::avatarGroup>(std::move(d)); }
    static CardValue metricDelta(MetricDeltaData d) { return make<CardValueType::metricDelta>(std::move(d)); }
    static CardValue table(TableData d) { return make<CardValueType::table>(std::move(d)); }
    static CardValue checklist(std::vector<ChecklistItem> rows)
    {
        return make<CardValueType::checklist>(std::move(rows));
    }
    static CardValue pipeline(PipelineData d) { return make<CardValueType::pipeline>(std::move(d)); }
    static CardValue menu(MenuData d) { return make<CardValueType::menu>(std::move(d)); }
    static CardValue stages(StagesData d) { return make<CardValueType::stages>(std::move(d)); }

    CardValueType type() const { return static_cast<CardValueType>(m_payload.index()); }
    const Payload &payload() const { return m_payload; }

    // The payload of kind K; throws std::bad_variant_access when the value is another kind.
    template<CardValueType K> const PayloadOf<K> &get() const
    {
        return std::get<static_cast<std::size_t>(K)>(m_payload);
    }
    // nullptr when the value is another kind.
    template<CardValueType K> const PayloadOf<K> *getIf() const
    {
        return std::get_if<static_cast<std::size_t>(K)>(&m_payload);
    }

    // What an item of this kind holds when its "value" is missing or unreadable: the empty
    // text or list, 0, "Unknown" with level unknown, or a payload with zero/empty required
    // fields and nothing optional.
    static CardValue defaultFor(CardValueType kind);

    // Reads an item's "value" for the given kind, leniently: the payload form first, then
    // the kind's bare form (a number for timer/gauge/metricDelta, a text for link/code, a
    // list for the group kinds and menu), else defaultFor(kind). `value` may be null or
    // nullptr (no "value"). Never fails; a status label gets its level from its keywords.
    static CardValue fromItemJson(CardValueType kind, const Json *value);

    // The payload as written under an item's "value": always the full (first) form, so that
    // fromItemJson(type(), &toJson()) gives the value back. A status writes its label only.
    Json toJson() const;

private:
    explicit CardValue(Payload payload)
        : m_payload(std::move(payload))
    {
    }

    Payload m_payload;
};

} // namespace quillpane
