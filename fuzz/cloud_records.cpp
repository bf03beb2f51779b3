// Cloud JSON records from arbitrary bytes. Every answer of the cloud API decodes or fails with
// a DecodeError, and one that has an encoding survives the round trip. Decoded cards become
// local definitions whose stored form is stable, upload payloads of the matching source, and
// replacements that keep the local card's id; imported into a card list, every cloud card ends
// up there by its name's slug. A remote notification reaches the card store at most once, for
// the card it names, within the bounds.

#include "checked_push_sink.h"

#include "cloud/CardSyncImport.h"
#include "cloud/RemotePushManager.h"
#include "cloud/SupabaseRealtimeManager.h"
#include "fakes/FakeSecretStore.h"
#include "fakes/FakeUserDefaults.h"
#include "model/Json.h"
#include "model/cloud/APICardResponse.h"
#include "model/cloud/APICardsResponse.h"
#include "model/cloud/APIErrorResponse.h"
#include "model/cloud/CardSyncConversion.h"
#include "model/cloud/LoginResponse.h"
#include "model/cloud/RealtimeToken.h"
#include "model/cloud/Slug.h"
#include "model/cloud/WorkspacesResponse.h"
#include "platform/linux/UnavailableRemotePushRegistrar.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace quillpane;
using fuzz::check;

namespace {

// Turns a DecodeError into an empty optional, so every record type can be tried against the same
// JSON value; any other exception still leaves the function and ends the run.
template<typename T> std::optional<T> decode(const Json &value)
{
    try {
        return T::fromJson(value);
    } catch (const DecodeError &) {
        return std::nullopt;
    }
}

// Encodes the value, dumps it to text, parses the text and decodes it again; the result must
// compare equal to the original, so a field that toJson drops or changes aborts the run.
template<typename T> void checkRoundTrip(const T &value)
{
    check(T::fromJson(json::parse(json::dump(toJson(value)))) == value);
}

// Gives the source name an upload payload must carry for a cloud source: "push" and "localPush"
// both give "push", "fileWatch" stays "fileWatch", and anything else, such as "script", gives
// "remote".
std::string expectedUploadSource(const std::string &cloudSource)
{
    if (cloudSource == "push" || cloudSource == "localPush")
        return "push";
    return cloudSource == "fileWatch" ? "fileWatch" : "remote";
}

void checkCard(const APICard &card)
{
    if (card.jsonPathExtractions)
        for (const APICardExtraction &extraction : *card.jsonPathExtractions)
            checkRoundTrip(extraction);
    if (card.oauth2)
        checkRoundTrip(*card.oauth2);
    if (card.menuBar)
        checkRoundTrip(*card.menuBar);

    // The local definition keeps the cloud name and always has cloud sync switched on.
    const CardConfig config = card.toCardConfig();
    check(config.name == card.name && config.cloudSyncEnabled);
    // Saving and loading a pulled card changes nothing more after the first save.
    const Json stored = toJson(config);
    check(toJson(CardConfig::fromJson(json::parse(json::dump(stored)))) == stored);

    const CardSyncPayload payload = makeCardSyncPayload(config);
    check(payload.name == card.name && payload.source == expectedUploadSource(card.source));
    // A push card's upload identifier is the slug of the cloud card id, not of its name.
    if (payload.source == "push")
        check(payload.identifier == makeSlug(card.cardId));
    (void)json::dump(payload.dictionary());

    // A local script card to be replaced: the merge must keep its id and script path while taking
    // the cloud name, and a cloud card whose source is "script" leaves the local source as it was.
    CardConfig script;
    script.name = "Local";
    script.source = CardSource::pull(PullMode::script);
    script.scriptPath = "/bin/true";
    const CardConfig merged = pulledReplacement(script, card);
    check(merged.id == script.id && merged.name == card.name && merged.scriptPath == script.scriptPath);
    if (card.source == "script")
        check(merged.source == script.source);
}

// Holds the card list for importCards; updating an id that is not in the list aborts, so the
// import may only update cards that it found there.
class VectorCardStore : public SyncCardStore
{
public:
    const std::vector<CardConfig> &cardConfigs() const override { return cards; }
    void addCard(const CardConfig &config) override { cards.push_back(config); }
    void updateCard(const CardConfig &config) override
    {
        const auto it = std::find_if(cards.begin(), cards.end(), [&](const CardConfig &c) { return c.id == config.id; });
        check(it != cards.end());
        *it = config;
    }
    std::vector<CardConfig> cards;
};

void checkImport(const std::vector<APICard> &cloudCards)
{
    VectorCardStore store;
    // Three local push cards to import against, two of them with names that differ only in case.
    for (const char *name : { "CPU", "Weather", "cpu" })
        store.cards.push_back(fuzz::pushCard(name, true));
    const std::size_t before = store.cards.size();

    std::vector<SyncableCard> rows(1); // a row without a cloud card is passed over
    for (const APICard &card : cloudCards) {
        SyncableCard row;
        row.name = card.name;
        row.remoteCard = card;
        rows.push_back(std::move(row));
    }
    const ImportCount count = importCards(store, rows);
    // Each cloud card is counted once, as imported or as updated, and only imported cards grow the
    // list: two cloud cards with one imported must report one updated and leave four cards in the
    // store.
    check(count.imported + count.updated == cloudCards.size());
    check(store.cards.size() == before + count.imported);
    for (const APICard &card : cloudCards) {
        const std::string slug = makeSlug(card.name);
        check(std::any_of(store.cards.begin(), store.cards.end(),
                          [&](const CardConfig &c) { return makeSlug(c.name) == slug; }));
    }
}

void checkToken(const RealtimeToken &token)
{
    checkRoundTrip(token);
    // When the socket URL built from the token's Supabase URL reports no error, it must use ws or
    // wss, name a host and have the path /realtime/v1.
    const auto socket = SupabaseRealtimeManager::socketURLFor(token.supabaseUrl);
    if (!socket.error) {
        check(socket.url.scheme() == "ws" || socket.url.scheme() == "wss");
        check(!socket.url.host().isEmpty() && socket.url.path() == "/realtime/v1");
    }
    // The refresh delay is measured from the expiry against the wall clock; whenever one is given,
    // it is at least kMinRefreshDelay.
    if (const auto delay = SupabaseRealtimeManager::refreshDelay(token.expiresAt, std::chrono::system_clock::now()))
        check(*delay >= SupabaseRealtimeManager::kMinRefreshDelay);
}

void checkRemoteNotification(const Json &userInfo)
{
    FakeUserDefaults defaults;
    FakeSecretStore secrets;
    fuzz::CheckedPushSink sink;
    UnavailableRemotePushRegistrar registrar;
    // Fresh fake settings and secrets are made for each run, so nothing one input stores can reach
    // the next.
    RemotePushManager manager(defaults, secrets, sink, registrar);
    manager.handleRemoteNotification(userInfo);
    // Any parsed value reaches the handler, objects or not, and at most one push may come of it.
    check(sink.pushes.size() <= 1);
    if (sink.pushes.empty())
        return;
    // Once a push arrived, the notification's type must be metric_update or alert, the push must
    // not be marked to suppress cloud forwarding, and it must be for the card the notification
    // names.
    const std::string type = userInfo.at("type").get<std::string>();
    check(type == "metric_update" || type == "alert");
    check(!sink.fromCloud.front());
    check(sink.pushes.front().card == userInfo.at("card").get<std::string>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Input that is not JSON is dropped at once, since every later check works on the parsed
    // value.
    const auto parsed = json::tryParse(std::string_view(reinterpret_cast<const char *>(data), size));
    if (!parsed)
        return 0;
    const Json &value = *parsed;

    // The same value is tried as a card list, a one-card response and a bare card, and every shape
    // that decodes adds its cards, so a single input can give cards from several shapes.
    std::vector<APICard> cards;
    if (auto list = decode<APICardsResponse>(value))
        cards = std::move(list->data);
    if (auto one = decode<APICardResponse>(value))
        cards.push_back(std::move(one->data));
    if (auto bare = decode<APICard>(value))
        cards.push_back(std::move(*bare));
    for (const APICard &card : cards)
        checkCard(card);
    // Runs even when no cards decoded; then the import must count zero and leave the three local
    // cards as they were.
    checkImport(cards);

    // Each remaining response type that decodes must survive the round trip.
    if (auto login = decode<LoginResponse>(value))
        checkRoundTrip(*login);
    if (auto workspaces = decode<WorkspacesResponse>(value))
        checkRoundTrip(*workspaces);
    if (auto error = decode<APIErrorResponse>(value))
        checkRoundTrip(*error);
    if (auto token = decode<RealtimeToken>(value))
        checkToken(*token);

    checkRemoteNotification(value);
    return 0;
}
