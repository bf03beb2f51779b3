// Realtime channel frames from arbitrary bytes (a whole frame, or a bare "postgres_changes"
// payload): a frame parses or is dropped and reads back as the client would send it; a change
// carries exactly the type, schema, table and rows of its payload; and a card_data row reaches
// the card store only for its workspace and a card that takes cloud data, within the bounds.

#include "checked_push_sink.h"

#include "cloud/SupabaseRealtimeManager.h"
#include "cloud/realtime/RealtimeFrame.h"
#include "model/Json.h"
#include "model/records/PushNotification.h"
#include "platform/PushNotificationPoster.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

using namespace quillpane;
using fuzz::check;

namespace {

constexpr const char *kWorkspace = "ws-1";

class CountingPoster : public PushNotificationPoster
{
public:
    void post(const PushNotification &) override { ++posted; }
    int posted = 0;
};

// The manager posts its notification on a later turn: an application object runs it.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "fuzz_realtime_frames";
    static char *argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
}

std::string textOr(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

Json objectOr(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_object() ? *it : Json::object();
}

void checkFrameRoundTrip(const RealtimeFrame &frame)
{
    const auto again =
        parseRealtimeFrame(json::dump(realtimeFrameJson(frame.topic, frame.event, frame.payload, frame.ref, "1")));
    check(again.has_value());
    check(again->topic == frame.topic && again->event == frame.event && again->ref == frame.ref);
    check(again->payload == frame.payload);
}

void checkChange(const Json &payload, const RealtimePostgresChange &change)
{
    const RealtimeChangeEvent &event = change.event;
    const Json &data = payload.at("data");
    check(RealtimeChangeEvent::rawValue(event.type) == data.at("type").get<std::string>());
    check(RealtimeChangeEvent::typeFromRawValue(RealtimeChangeEvent::rawValue(event.type)) == event.type);
    check(event.schema == textOr(data, "schema") && event.table == textOr(data, "table"));
    check(event.record.is_object() && event.oldRecord.is_object());
    check(event.record == objectOr(data, "record") && event.oldRecord == objectOr(data, "old_record"));
    check(change.ids.size() <= payload.at("ids").size());
}

void applyRow(const RealtimeChangeEvent &event)
{
    ensureApplication();
    fuzz::CheckedPushSink sink;
    CountingPoster poster;
    {
        SupabaseRealtimeManager manager(sink, poster);
        manager.setCurrentWorkspaceId(std::string(kWorkspace));
        manager.handleCardDataChange(event);
        QCoreApplication::sendPostedEvents();
    }
    check(sink.pushes.size() <= 1 && poster.posted <= 1);
    if (sink.pushes.empty())
        return;
    const PushData &push = sink.pushes.front();
    check(event.type != RealtimeChangeEvent::Type::deletion);
    check(sink.fromCloud.front());
    check(push.items.has_value());
    check(push.card == event.record.at("card_id").get<std::string>() && push.card != "muted");
    const std::string workspace = textOr(event.record, "workspace_id");
    check(workspace.empty() || workspace == kWorkspace);
    // What reached the store is stored and read back as such.
    check(PushData::fromJson(json::parse(json::dump(toJson(push)))) == push);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    std::optional<Json> payload;
    if (auto frame = parseRealtimeFrame(text)) {
        checkFrameRoundTrip(*frame);
        payload = std::move(frame->payload);
    } else {
        payload = json::tryParse(text);
    }
    if (!payload)
        return 0;
    if (const auto change = decodePostgresChange(*payload)) {
        checkChange(*payload, *change);
        applyRow(change->event);
    }
    return 0;
}
