/*
 * Runs card actions. execute wraps the caller's completion so that the card refresh and the
 * optional notification come after the action, then sends the action either to the script runner
 * or to the HTTP path. On the HTTP path, executeHTTP builds a URLRequest from the substituted URL,
 * method, timeout and headers. authorize then adds at most one Authorization value, and
 * finishRequest serializes the body and sends the request through the secure session, turning the
 * reply into an ActionOutcome. An HTTPRun held by a shared pointer carries the request across the
 * asynchronous token callbacks. Early failures are delivered through runLater, so the completion
 * never runs inside the call that started the run.
 */
#include "actions/ActionExecutor.h"

#include "actions/ActionTokenManager.h"
#include "cloud/CloudWorkerURL.h"
#include "engine/HTTPPull.h"
#include "model/Base64.h"
#include "model/Json.h"
#include "platform/RunLater.h"
#include "sources/OAuth2TokenManager.h"
#include "sources/SecureURLSession.h"

#include <QPointer>

#include <algorithm>

namespace quillpane {

namespace {

// When no receiver is given, the completion is returned unchanged. Otherwise it is wrapped so that
// it is silently dropped once the receiver has been destroyed.
ActionExecutor::Completion guarded(QObject *receiver, ActionExecutor::Completion done)
{
    if (!receiver)
        return done;
    return [guard = QPointer<QObject>(receiver), done = std::move(done)](ActionOutcome outcome) {
        if (guard)
            done(std::move(outcome));
    };
}

bool holdsLineBreakOrNul(std::string_view text)
{
    // The explicit length of 3 puts the NUL into the search set; without it the literal would stop
    // at "\0" and only CR and LF would be looked for.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

std::optional<std::string> basicAuthorization(const std::optional<std::string> &user,
                                              const std::optional<std::string> &password)
{
    // An empty user gives no header, but an empty password is allowed; the value is "Basic "
    // followed by the Base64 of "user:password".
    if (user && !user->empty() && password)
        return "Basic " + base64::encode(*user + ":" + *password);
    return std::nullopt;
}

std::optional<std::string> bearerAuthorization(const std::optional<std::string> &token)
{
    if (token && !token->empty())
        return "Bearer " + *token;
    return std::nullopt;
}

// The card's own credentials were given for its own address: they go to that origin only.
bool sameOrigin(const QUrl &a, const std::optional<QUrl> &b)
{
    const std::optional<URLOrigin> origin = URLOrigin::of(a);
    // This is false when either URL has no origin or when the second URL is absent.
    return origin && b && origin == URLOrigin::of(*b);
}

QByteArray requestMethod(const ActionExec &exec)
{
    // The method is upper-cased, so "put" is sent as "PUT"; with no method the request is a POST.
    return exec.method ? QByteArray::fromStdString(*exec.method).toUpper() : QByteArray("POST");
}

// The action credentials the card would add, when it would add any.
std::optional<std::string> actionAuthorization(const CardConfig &config)
{
    if (!config.actionAuth)
        return std::nullopt;
    const ActionAuthConfig &auth = *config.actionAuth;
    // Any auth type other than bearer or basic, and a bearer or basic setup whose credentials are
    // missing or empty, adds nothing.
    if (auth.authType == AuthType::bearer)
        return bearerAuthorization(auth.bearerToken);
    if (auth.authType == AuthType::basic)
        return basicAuthorization(auth.basicUsername, auth.basicPassword);
    return std::nullopt;
}

bool namesAuthorization(const ActionExec &exec)
{
    if (!exec.headers)
        return false;
    return std::any_of(exec.headers->begin(), exec.headers->end(), [](const auto &header) {
        // The header name is matched case-insensitively, so "authorization" also counts as naming
        // the header.
        return QByteArray::fromStdString(header.first).compare("Authorization", Qt::CaseInsensitive) == 0;
    });
}

} // namespace

// One HTTP action on its way: what was built so far, and where its outcome goes.
struct ActionExecutor::HTTPRun
{
    // The exec and the context are stored by value because the run outlives the caller's
    // references while token requests and the network call are pending.
    ActionExec exec;
    ActionContext context;
    URLRequest request;
    Completion done;
};

ActionExecutor::ActionExecutor(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

ActionExecutor::~ActionExecutor() = default;

void ActionExecutor::execute(const CardAction &action, const ActionContext &context, QObject *receiver,
                             Completion done)
{
    // The caller's receiver guards done first. afterRun is then passed on with this executor as
    // its receiver, so it is also dropped if the executor is destroyed.
    done = guarded(receiver, std::move(done));
    auto afterRun = [this, result = action.result, cardId = context.cardId,
                     done = std::move(done)](ActionOutcome outcome) mutable {
        // A success that has no message of its own takes the message from the action's result.
        if (outcome.succeeded() && !outcome.message && result)
            outcome.message = result->message;
        // notify captures its own copies of the outcome and the completion because it may run
        // later, from inside the refresh callback.
        auto notify = [this, result, outcome, done]() {
            if (result && result->notification && m_services.sendNotification)
                m_services.sendNotification(*result->notification, [done, outcome] { done(outcome); });
            else
                done(outcome);
        };
        // The card is refreshed unless the action's result explicitly sets refresh to false; an
        // action with no result also refreshes the card.
        const bool refresh = !(result && result->refresh == false);
        if (refresh && m_services.refreshCard)
            m_services.refreshCard(cardId, notify);
        else
            notify();
    };
    // Every exec type other than "script", including a missing or unknown one, takes the HTTP
    // path.
    if (action.exec.type == "script")
        executeScript(action.exec, context, this, std::move(afterRun));
    else
        executeHTTP(action.exec, context, this, std::move(afterRun));
}

void ActionExecutor::executeHTTP(const ActionExec &exec, const ActionContext &context, QObject *receiver,
                                 Completion done)
{
    done = guarded(receiver, std::move(done));
    // fail moves done out by reference into the deferred call, so every caller returns right after
    // calling it and done is spent exactly once.
    auto fail = [this, &done](std::string message) {
        runLater(this, [done = std::move(done), message = std::move(message)] {
            done(ActionOutcome::failure(message));
        });
    };

    if (!exec.url)
        return fail("No URL specified");
    const std::string urlText = substituteURL(*exec.url, context);
    const std::optional<QUrl> url = HTTPPull::parseURL(urlText);
    if (!url)
        return fail("Invalid URL: " + urlText);

    URLRequest request(*url);
    request.method = requestMethod(exec);
    request.timeout = requestTimeout;

    const QString scheme = url->scheme().toLower();
    // When the session enforces HTTPS, a non-https URL is refused unless its host is the local
    // machine.
    if (m_services.session.enforceHTTPS() && scheme != QLatin1String("https") && !isLocalHost(*url))
        return fail(std::string(errorMessage(SecureURLError::insecureConnection)));
    // Actions talk HTTP only: a file:// or ftp:// URL to the local machine passes the rule
    // above but is never opened.
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return fail("Invalid URL: " + urlText);

    if (exec.headers) {
        for (const auto &[name, valueTemplate] : *exec.headers) {
            const std::string value = context.substitute(valueTemplate);
            // The check runs on the substituted value, so a value inserted from a template cannot
            // add a line break that would start another header line.
            if (holdsLineBreakOrNul(name) || holdsLineBreakOrNul(value))
                return fail("Invalid header: " + name);
            request.setValue(QByteArray::fromStdString(value), QByteArray::fromStdString(name));
        }
    }
    // The run is shared so that each asynchronous callback below keeps the request and the
    // completion alive until it finishes.
    auto run = std::make_shared<HTTPRun>(HTTPRun { exec, context, std::move(request), std::move(done) });
    authorize(run);
}

void ActionExecutor::authorize(const std::shared_ptr<HTTPRun> &run)
{
    // An Authorization header set by the action's own headers is sent as it is, and no credential
    // of the card is added to it.
    if (run->request.value("Authorization"))
        return finishRequest(run);

    auto setAuthorization = [run](const std::optional<std::string> &value) {
        if (value)
            run->request.setValue(QByteArray::fromStdString(*value), "Authorization");
    };
    const CardConfig &config = run->context.cardConfig;

    if (config.actionAuth && config.actionAuth->authType != AuthType::none) {
        const std::optional<std::string> authorization = actionAuthorization(config);
        // When the action credentials would add a value and the destination needs the user's
        // leave, nothing is sent and the run fails with the origin, or with the whole URL when
        // there is no origin.
        if (authorization && !mayCarryActionAuth(run->context, run->request.url)) {
            const std::optional<URLOrigin> origin = URLOrigin::of(run->request.url);
            const std::string where = origin ? origin->text() : run->request.url.toString().toStdString();
            runLater(this, [run, where] {
                run->done(ActionOutcome::failure("Not sent: the card's credentials were not allowed for " + where));
            });
            return;
        }
        // An action auth setup that produces no value sends the request without an Authorization
        // header.
        setAuthorization(authorization);
        return finishRequest(run);
    }

    if (config.source.isPush()) {
        // For a push card, only requests to the cloud worker get the action token; any other URL
        // goes out with no Authorization header.
        if (!isWorkerURL(run->request.url))
            return finishRequest(run);
        m_services.actionTokens.token(this, [this, run](CloudTokenManager::Result result) {
            if (!result.ok()) {
                run->done(ActionOutcome::failure("Quillpane action auth failed: " + result.error->description));
                return;
            }
            run->request.setValue(QByteArray("Bearer ") + QByteArray::fromStdString(*result.token),
                                  "Authorization");
            finishRequest(run);
        });
        return;
    }

    // The card's own credentials are added only when the request goes to the same origin as the
    // card's URL.
    if (!sameOrigin(run->request.url, HTTPPull::parseURL(config.url)))
        return finishRequest(run);
    // The OAuth2 token is fetched asynchronously, and a failed fetch ends the run without sending
    // the request.
    if (config.authType == AuthType::oauth2 && config.oauth2Config) {
        m_services.oauth2.getToken(config.id, *config.oauth2Config, this,
                                   [this, run](OAuth2Result<std::string> token) {
                                       if (!token.ok()) {
                                           run->done(ActionOutcome::failure(
                                               "OAuth2 auth failed: " + localizedDescription(*token.error)));
                                           return;
                                       }
                                       run->request.setValue(QByteArray("Bearer ") +
                                                                 QByteArray::fromStdString(*token.value),
                                                             "Authorization");
                                       finishRequest(run);
                                   });
        return;
    }
    setAuthorization(HTTPPull::staticAuthorization(config));
    finishRequest(run);
}

void ActionExecutor::finishRequest(const std::shared_ptr<HTTPRun> &run)
{
    if (run->exec.body) {
        const AnyCodable body = substituteBody(*run->exec.body, run->context);
        // A JSON text here is an object or an array, as the body of a request to a web API;
        // a bare scalar is refused rather than sent.
        if (body.kind() != AnyCodable::Kind::Object && body.kind() != AnyCodable::Kind::Array) {
            runLater(this, [run] {
                run->done(
                    ActionOutcome::failure("Failed to serialize body: Invalid top-level type in JSON write"));
            });
            return;
        }
        try {
            // Dumping can throw, for example on text the JSON writer rejects; the exception
            // becomes the failure message.
            run->request.body = QByteArray::fromStdString(json::dump(toJson(body)));
        } catch (const std::exception &error) {
            runLater(this, [run, reason = std::string(error.what())] {
                run->done(ActionOutcome::failure("Failed to serialize body: " + reason));
            });
            return;
        }
        // application/json is set only when the action's headers did not already set a
        // Content-Type.
        if (!run->request.value("Content-Type"))
            run->request.setValue("application/json", "Content-Type");
    }

    m_services.session.data(run->request, this, [run](SecureURLResult reply) {
        if (reply.error) {
            run->done(ActionOutcome::failure(localizedDescription(*reply.error)));
            return;
        }
        // A status outside 200 to 299 is a failure. A reply with neither an error nor a response
        // counts as a success.
        if (reply.response && (reply.response->statusCode < 200 || reply.response->statusCode > 299)) {
            run->done(ActionOutcome::failure("HTTP " + std::to_string(reply.response->statusCode)));
            return;
        }
        run->done(ActionOutcome::success());
    });
}

bool ActionExecutor::isWorkerURL(const QUrl &url) const
{
    return m_services.isCloudWorkerURL ? m_services.isCloudWorkerURL(url) : isCloudWorkerURL(url);
}

bool ActionExecutor::mayCarryActionAuth(const ActionContext &context, const QUrl &url) const
{
    const std::optional<URLOrigin> origin = URLOrigin::of(url);
    // A URL with no origin never carries the credentials. Otherwise the card's own origin, the
    // worker host and origins the user granted for this card each qualify.
    return origin &&
        (sameOrigin(url, HTTPPull::parseURL(context.cardConfig.url)) || isWorkerURL(url) ||
         m_grants.allows(context.cardId, *origin));
}

ActionRequestTarget ActionExecutor::requestTarget(const ActionExec &exec, const ActionContext &context)
{
    // The method is always filled in; the origin stays empty when the action has no URL or when
    // its substituted URL does not parse.
    ActionRequestTarget target;
    target.method = requestMethod(exec).toStdString();
    if (exec.url) {
        if (const std::optional<QUrl> url = HTTPPull::parseURL(substituteURL(*exec.url, context)))
            target.origin = URLOrigin::of(*url);
    }
    return target;
}

std::optional<URLOrigin> ActionExecutor::credentialsNeedingLeave(const CardAction &action,
                                                                 const ActionContext &context) const
{
    // The card's own credentials and the cloud token already go only where they need no leave.
    if (action.exec.type == "script" || namesAuthorization(action.exec) || !action.exec.url ||
        !actionAuthorization(context.cardConfig))
        return std::nullopt;
    const std::optional<QUrl> url = HTTPPull::parseURL(substituteURL(*action.exec.url, context));
    // A URL that does not parse needs no leave, because executeHTTP fails on that same substituted
    // text before anything is sent.
    if (!url || mayCarryActionAuth(context, *url))
        return std::nullopt;
    return URLOrigin::of(*url);
}

AnyCodable ActionExecutor::substituteBody(const AnyCodable &body, const ActionContext &context)
{
    // Strings are substituted and arrays and objects are rebuilt recursively; object keys and all
    // other values are returned as they are.
    if (const std::string *text = body.string())
        return AnyCodable(context.substitute(*text));
    if (const AnyCodable::Array *array = body.array()) {
        AnyCodable::Array out;
        out.reserve(array->size());
        for (const AnyCodable &element : *array)
            out.push_back(substituteBody(element, context));
        return AnyCodable(std::move(out));
    }
    if (const AnyCodable::Object *object = body.object()) {
        AnyCodable::Object out;
        for (const auto &[key, value] : *object)
            out.emplace(key, substituteBody(value, context));
        return AnyCodable(std::move(out));
    }
    return body;
}

std::string ActionExecutor::substituteURL(std::string_view text, const ActionContext &context)
{
    // A template that is one variable and nothing else names the whole URL.
    if (text.size() > 3 && text.substr(0, 2) == "${" && text.back() == '}' &&
        text.find('}') == text.size() - 1) {
        // An unknown name falls through to substitute, which leaves the text as written.
        if (std::optional<std::string> whole = context.lookup(text.substr(2, text.size() - 3)))
            return *whole;
    }
    return context.substitute(text, [](const std::string &value) {
        // Each value is percent-encoded, so "a b/c" becomes "a%20b%2Fc" and cannot add a path
        // segment or a query.
        return QUrl::toPercentEncoding(QString::fromStdString(value)).toStdString();
    });
}

} // namespace quillpane
