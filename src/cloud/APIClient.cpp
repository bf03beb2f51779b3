/*
 * Implements each cloud REST call in the same steps. buildRequest turns the base URL and a
 * relative path into a JSON request, authorise adds the bearer token where the call needs one,
 * send hands the request to the session, and a per-call closure turns the reply into the caller's
 * completion. A refusal found before sending goes through failLater or runLater, so the completion
 * still runs on a later turn. perform holds the shared status mapping and decoding for the
 * workspace reads and the card upload, while login, logout, validateSession, pushCardData and
 * fetchRealtimeToken map statuses themselves. syncCards keeps one shared SyncBatch alive across
 * the uploads it sends one at a time.
 */
#include "cloud/APIClient.h"

#include "model/CardData.h"
#include "model/ConsoleLog.h"
#include "model/Json.h"
#include "model/cloud/APICardResponse.h"
#include "model/cloud/APICardsResponse.h"
#include "model/cloud/APIErrorResponse.h"
#include "model/cloud/CardSyncPayload.h"
#include "model/cloud/LoginResponse.h"
#include "model/cloud/RealtimeToken.h"
#include "model/cloud/SyncResult.h"
#include "model/cloud/WorkspacesResponse.h"
#include "platform/RunLater.h"
#include "sources/URLRequest.h"

#include <exception>

namespace quillpane {

namespace {

// The shared refusal text when pathSegment rejects a workspace or card identifier, before any
// request is built.
constexpr const char *kInvalidIdentifier = "Invalid identifier";

APIFailure failure(APIError error)
{
    // Puts the client's own error into the APIError alternative of the failure variant.
    return APIFailure { std::move(error) };
}

std::string_view view(const QByteArray &bytes)
{
    // Borrows the bytes without copying them, so `bytes` must outlive every use of the view; here
    // that is the json::parse call alone.
    return { bytes.constData(), static_cast<std::size_t>(bytes.size()) };
}

// Any std::exception thrown by parsing or by T::fromJson becomes a JSONCodingError carrying
// e.what(), so a malformed reply body gives a failed result and never escapes as an exception.
template<typename T> APIResult<T> decode(const QByteArray &body)
{
    try {
        return APIResult<T>::success(T::fromJson(json::parse(view(body))));
    } catch (const std::exception &e) {
        return APIResult<T>::failed(APIFailure { JSONCodingError { e.what() } });
    }
}

// Returns nullopt when the body is not a readable error record, and callers then fall back to a
// fixed or status-based message.
std::optional<APIErrorResponse> decodeErrorBody(const QByteArray &body)
{
    try {
        return APIErrorResponse::fromJson(json::parse(view(body)));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::string statusText(const char *prefix, int status)
{
    // For example, ("Push failed with status ", 503) gives "Push failed with status 503".
    return prefix + std::to_string(status);
}

} // namespace

// The state of one syncCards run, shared by every pending upload. results.size() is also the index
// of the next payload to handle, so results gains exactly one entry per payload, in payload order,
// and `done` runs once, after the last one.
struct APIClient::SyncBatch
{
    std::string workspaceId;
    std::vector<CardSyncPayload> payloads;
    std::vector<SyncResult> results;
    std::function<void(std::vector<SyncResult>)> done;
};

// Both the per-request and the per-resource time-outs use kTimeout, and nothing else is set.
SecureURLSession::Options APIClient::sessionOptions()
{
    SecureURLSession::Options options;
    options.requestTimeout = kTimeout;
    options.resourceTimeout = kTimeout;
    return options;
}

APIClient::APIClient(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

APIClient::~APIClient() = default;

// The whole identifier becomes one encoded segment; for example "a/b" gives "a%2Fb", so it cannot
// add a path step of its own.
std::optional<QByteArray> APIClient::pathSegment(const std::string &identifier)
{
    // "." and ".." would be resolved away as path steps, taking the request to another endpoint.
    if (identifier.empty() || identifier == "." || identifier == "..")
        return std::nullopt;
    return QUrl::toPercentEncoding(QString::fromStdString(identifier));
}

// `refusal` is written only when nullopt is returned, and callers dereference it only then.
// Trailing slashes are trimmed from the base, so a base ending in "v1//" plus "login" gives
// ".../v1/login" with a single slash. The path is joined as encoded bytes and parsed in
// StrictMode, so segments from pathSegment stay percent-encoded.
std::optional<URLRequest> APIClient::buildRequest(const QByteArray &method, const QByteArray &relativePath,
                                                  std::optional<APIFailure> *refusal) const
{
    if (m_services.baseURL.isEmpty()) {
        *refusal = APIFailure::notConfigured();
        return std::nullopt;
    }
    QByteArray base = m_services.baseURL.toEncoded();
    while (base.endsWith('/'))
        base.chop(1);
    URLRequest request(QUrl::fromEncoded(base + '/' + relativePath, QUrl::StrictMode));
    request.method = method;
    request.timeout = kTimeout;
    request.setValue("application/json", "Content-Type");
    request.setValue("application/json", "Accept");
    return request;
}

bool APIClient::authorise(URLRequest &request) const
{
    // An unset accountToken function counts the same as no stored token, which is signed out.
    const std::optional<std::string> token = m_services.accountToken ? m_services.accountToken() : std::nullopt;
    if (!token)
        return false;
    // The header reads "Bearer " followed by the token exactly as stored.
    request.setValue("Bearer " + QByteArray::fromStdString(*token), "Authorization");
    return true;
}

void APIClient::send(const URLRequest &request, std::function<void(SecureURLResult)> done)
{
    m_services.session.data(request, this, std::move(done));
}

// Copies `done` and moves the failure into a runLater closure, so even a refusal found
// synchronously is answered on a later turn and never from inside the call.
template<typename T> void APIClient::failLater(const Done<T> &done, APIFailure why)
{
    runLater(this, [done, why = std::move(why)] { done(APIResult<T>::failed(why)); });
}

// Checks run in a fixed order: transport error, then a reply that is not HTTP (invalidResponse),
// then 401 (unauthorized), then any status of 400 or more (server error). Everything below 400,
// 3xx included, is decoded as T.
template<typename T> void APIClient::perform(const URLRequest &request, Done<T> done)
{
    send(request, [done = std::move(done)](SecureURLResult result) {
        if (result.error)
            return done(APIResult<T>::failed(APIFailure { *result.error }));
        if (!result.response)
            return done(APIResult<T>::failed(failure(APIError::of(APIError::Case::invalidResponse))));
        const int status = result.response->statusCode;
        if (status == 401)
            return done(APIResult<T>::failed(failure(APIError::of(APIError::Case::unauthorized))));
        if (status >= 400) {
            // A 404 whose body holds no readable error record becomes "Request failed with status
            // 404"; otherwise the server's own message is used.
            const auto body = decodeErrorBody(result.data);
            return done(APIResult<T>::failed(failure(
                APIError::server(body ? body->message : statusText("Request failed with status ", status)))));
        }
        done(decode<T>(result.data));
    });
}

// Every GET read goes through here, so a missing base URL or a missing token fails before anything
// is sent.
template<typename T> void APIClient::getJSON(const QByteArray &relativePath, Done<T> done)
{
    std::optional<APIFailure> refusal;
    std::optional<URLRequest> request = buildRequest("GET", relativePath, &refusal);
    if (!request)
        return failLater(done, std::move(*refusal));
    if (!authorise(*request))
        return failLater(done, failure(APIError::of(APIError::Case::unauthorized)));
    perform<T>(*request, std::move(done));
}

// Not authorised, since no account token exists before sign-in; the body carries the credentials
// and the device name.
void APIClient::login(const std::string &email, const std::string &password,
                      const std::optional<std::string> &twoFactorCode, const std::string &deviceName,
                      Done<LoginResponse> done)
{
    std::optional<APIFailure> refusal;
    std::optional<URLRequest> request = buildRequest("POST", "login", &refusal);
    if (!request)
        return failLater(done, std::move(*refusal));
    Json body = Json::object();
    body["email"] = email;
    body["password"] = password;
    body["device_name"] = deviceName;
    if (twoFactorCode)
        body["two_factor_code"] = *twoFactorCode;
    request->body = QByteArray::fromStdString(json::dump(body));
    // Captured so that a 422 asking for a second factor can tell "code needed" apart from "the
    // sent code was wrong".
    const bool sentCode = twoFactorCode.has_value();
    send(*request, [done = std::move(done), sentCode](SecureURLResult result) {
        using Result = APIResult<LoginResponse>;
        if (result.error)
            return done(Result::failed(APIFailure { *result.error }));
        if (!result.response)
            return done(Result::failed(failure(APIError::of(APIError::Case::invalidResponse))));
        // Only 200 is decoded; any other 2xx, such as 201, falls to the default branch and becomes
        // a server error.
        switch (const int status = result.response->statusCode) {
        case 200:
            return done(decode<LoginResponse>(result.data));
        case 401:
            return done(Result::failed(failure(APIError::of(APIError::Case::invalidCredentials))));
        // A 422 without a readable error record becomes the generic "Validation error".
        case 422: {
            const auto body = decodeErrorBody(result.data);
            if (!body)
                return done(Result::failed(failure(APIError::validation("Validation error"))));
            // A missing twoFactorRequired field counts as false, so such a 422 reports the body's
            // message as a validation error.
            if (body->twoFactorRequired.value_or(false))
                return done(Result::failed(failure(APIError::of(sentCode ? APIError::Case::invalidTwoFactorCode
                                                                          : APIError::Case::twoFactorRequired))));
            return done(Result::failed(failure(APIError::validation(body->message))));
        }
        case 429:
            return done(Result::failed(failure(APIError::of(APIError::Case::rateLimited))));
        default: {
            (void)status;
            // Any other status becomes a server error with the body's message, or "Server error"
            // when the body cannot be read.
            const auto body = decodeErrorBody(result.data);
            return done(Result::failed(failure(APIError::server(body ? body->message : "Server error"))));
        }
        }
    });
}

void APIClient::logout(Done<APINothing> done)
{
    std::optional<APIFailure> refusal;
    std::optional<URLRequest> request = buildRequest("POST", "logout", &refusal);
    if (!request)
        return failLater(done, std::move(*refusal));
    if (!authorise(*request))
        return failLater(done, failure(APIError::of(APIError::Case::unauthorized)));
    // The account and both token caches are cleared only on 200 or 401; a transport error or any
    // other status leaves them in place and reports a failure.
    send(*request, [this, done = std::move(done)](SecureURLResult result) {
        if (result.error)
            return done(APIResult<APINothing>::failed(APIFailure { *result.error }));
        if (!result.response)
            return done(APIResult<APINothing>::failed(failure(APIError::of(APIError::Case::invalidResponse))));
        const int status = result.response->statusCode;
        // 401: the server no longer knows the token, so this machine lets go of it too.
        if (status != 200 && status != 401)
            return done(APIResult<APINothing>::failed(failure(APIError::server("Logout failed"))));
        // The account is reset before the caches are emptied, and both happen before `done`
        // reports success.
        if (m_services.clearAccount)
            m_services.clearAccount();
        clearTokenCaches();
        done(APIResult<APINothing>::success({}));
    });
}

void APIClient::clearTokenCaches()
{
    if (m_services.clearTokenCaches)
        m_services.clearTokenCaches();
}

// Never reports an error: a missing base URL or a missing token answers false on a later turn
// without sending anything.
void APIClient::validateSession(std::function<void(bool valid)> done)
{
    std::optional<APIFailure> refusal;
    std::optional<URLRequest> request = buildRequest("GET", "me", &refusal);
    if (!request || !authorise(*request)) {
        runLater(this, [done = std::move(done)] { done(false); });
        return;
    }
    send(*request, [done = std::move(done)](SecureURLResult result) {
        // A transport error, a reply that is not HTTP, or any status but 200 (even 204) counts as
        // invalid.
        done(!result.error && result.response && result.response->statusCode == 200);
    });
}

void APIClient::fetchWorkspaces(Done<WorkspacesResponse> done)
{
    getJSON<WorkspacesResponse>("workspaces", std::move(done));
}

void APIClient::fetchWorkspaceCards(const std::string &workspaceId, Done<APICardsResponse> done)
{
    // An empty, "." or ".." workspace id is refused before any request is built.
    const std::optional<QByteArray> workspace = pathSegment(workspaceId);
    if (!workspace)
        return failLater(done, failure(APIError::validation(kInvalidIdentifier)));
    // For example, workspace id "w 1" gives the path "workspaces/w%201/cards".
    getJSON<APICardsResponse>("workspaces/" + *workspace + "/cards", std::move(done));
}

void APIClient::updateCard(const std::string &workspaceId, const std::string &cardId, const CardSyncPayload &payload,
                           Done<APICardResponse> done)
{
    // Both identifiers are checked, and the request is refused if either fails; the payload's own
    // identifier plays no part in the path.
    const std::optional<QByteArray> workspace = pathSegment(workspaceId);
    const std::optional<QByteArray> card = pathSegment(cardId);
    if (!workspace || !card)
        return failLater(done, failure(APIError::validation(kInvalidIdentifier)));
    putJSON("workspaces/" + *workspace + "/cards/" + *card, payload, std::move(done));
}

void APIClient::putJSON(const QByteArray &relativePath, const CardSyncPayload &payload, Done<APICardResponse> done)
{
    std::optional<APIFailure> refusal;
    std::optional<URLRequest> request = buildRequest("PUT", relativePath, &refusal);
    if (!request)
        return failLater(done, std::move(*refusal));
    if (!authorise(*request))
        return failLater(done, failure(APIError::of(APIError::Case::unauthorized)));
    // Serialising the payload can throw; the exception becomes a deferred JSONCodingError rather
    // than escaping the call.
    try {
        request->body = QByteArray::fromStdString(json::dump(payload.dictionary()));
    } catch (const std::exception &e) {
        return failLater(done, APIFailure { JSONCodingError { e.what() } });
    }
    perform<APICardResponse>(*request, std::move(done));
}

void APIClient::syncCards(const std::string &workspaceId, std::vector<CardSyncPayload> payloads,
                          std::function<void(std::vector<SyncResult>)> done)
{
    // The batch is shared so that each pending completion keeps it alive; reserving one result per
    // payload matches the one-entry-per-payload rule.
    auto batch = std::make_shared<SyncBatch>();
    batch->workspaceId = workspaceId;
    batch->payloads = std::move(payloads);
    batch->results.reserve(batch->payloads.size());
    batch->done = std::move(done);
    syncNext(std::move(batch));
}

void APIClient::syncNext(std::shared_ptr<SyncBatch> batch)
{
    // Payloads without an identifier are recorded as failures at once and the loop moves on. At
    // the first payload with an identifier, one upload starts and the method returns, and that
    // upload's completion calls syncNext again. For example, with three payloads where the second
    // has no id: the first is sent; on its reply the second is marked failed and the third is
    // sent; after the third reply the loop ends.
    while (batch->results.size() < batch->payloads.size()) {
        const CardSyncPayload &payload = batch->payloads[batch->results.size()];
        if (!payload.identifier || payload.identifier->empty()) {
            batch->results.push_back(SyncResult { payload.name, false, std::nullopt, "Missing card identifier" });
            continue;
        }
        printLine("🔄 Syncing card '" + payload.name + "' with cardId: '" + *payload.identifier + "'");
        updateCard(batch->workspaceId, *payload.identifier, payload,
                   [this, batch, name = payload.name](APIResult<APICardResponse> result) {
                       if (result.ok())
                           batch->results.push_back(SyncResult { name, true, result.value->data.cardId, std::nullopt });
                       else
                           batch->results.push_back(
                               SyncResult { name, false, std::nullopt, result.failure->description() });
                       // The result must be appended before syncNext runs, because syncNext takes
                       // results.size() as the index of the next payload.
                       syncNext(batch);
                   });
        return;
    }
    // Deferred, so an empty or wholly refused list still answers on a later turn.
    runLater(this, [batch] { batch->done(std::move(batch->results)); });
}

void APIClient::pushCardData(const std::string &cardId, const std::vector<CardData> &items, std::int64_t columns,
                             CloudCardPusher::Done done)
{
    // Captures `done` by reference and copies it into the deferred closure, so `fail` may only be
    // called before `done` is moved into send below.
    const auto fail = [this, &done](std::string why) {
        runLater(this, [done, why = std::move(why)] { done(false, why); });
    };
    const std::optional<QByteArray> card = pathSegment(cardId);
    if (!card)
        return fail(kInvalidIdentifier);
    std::optional<APIFailure> refusal;
    std::optional<URLRequest> request = buildRequest("POST", "cards/" + *card + "/data", &refusal);
    if (!request)
        return fail(refusal->description());
    if (!authorise(*request))
        return fail(APIError::of(APIError::Case::unauthorized).errorDescription());
    // Building or dumping the items can throw, and the exception text is reported through `fail`
    // on a later turn.
    try {
        Json body = Json::object();
        Json list = Json::array();
        for (const CardData &item : items)
            list.push_back(item.toDictionary());
        body["items"] = std::move(list);
        body["columns"] = columns;
        request->body = QByteArray::fromStdString(json::dump(body));
    } catch (const std::exception &e) {
        return fail(e.what());
    }
    // The completion is a bool with a message rather than an APIResult, matching the
    // CloudCardPusher interface.
    send(*request, [done = std::move(done)](SecureURLResult result) {
        if (result.error)
            return done(false, localizedDescription(*result.error));
        // The reply body is not read; a reply that is not HTTP counts as status 0.
        const int status = result.response ? result.response->statusCode : 0;
        // Any HTTP status below 300 counts as delivered; for example 302 gives false with "Push
        // failed with status 302", and a reply that is not HTTP gives "... status 0".
        if (status < 300 && result.response)
            return done(true, {});
        done(false, statusText("Push failed with status ", status));
    });
}

// Follows the same refusal path as the other authorised reads, but maps the reply without perform.
void APIClient::fetchRealtimeToken(Done<RealtimeToken> done)
{
    std::optional<APIFailure> refusal;
    std::optional<URLRequest> request = buildRequest("GET", "realtime-token", &refusal);
    if (!request)
        return failLater(done, std::move(*refusal));
    if (!authorise(*request))
        return failLater(done, failure(APIError::of(APIError::Case::unauthorized)));
    send(*request, [done = std::move(done)](SecureURLResult result) {
        using Result = APIResult<RealtimeToken>;
        if (result.error)
            return done(Result::failed(APIFailure { *result.error }));
        if (!result.response)
            return done(Result::failed(failure(APIError::of(APIError::Case::invalidResponse))));
        const int status = result.response->statusCode;
        if (status == 401)
            return done(Result::failed(failure(APIError::of(APIError::Case::unauthorized))));
        // Unlike the other reads, an error reply's body is not looked at.
        if (status >= 400)
            return done(Result::failed(failure(APIError::server(statusText("Request failed with status ", status)))));
        done(decode<RealtimeToken>(result.data));
    });
}

} // namespace quillpane
