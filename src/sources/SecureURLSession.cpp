/*
 * Sends HTTP requests through a lazily made QNetworkAccessManager, applying URL checks,
 * certificate and key-pin decisions, a size cap and one time limit across all redirect hops.
 * data() builds a shared Task, starts its overall timer and calls send(). send() issues one hop
 * and wires reply signals that record an abort reason in the Task before aborting. onFinished()
 * turns the finished reply into a result, or into the next hop when it is a redirect, and then
 * re-enters send() with the same Task. finish() is the single exit: it marks the Task finished,
 * drops its timer and calls the completion at most once.
 */
#include "sources/SecureURLSession.h"

#include "platform/HandOff.h"
#include "sources/URLOrigin.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QTimer>

#include <cstdint>

namespace quillpane {

namespace {

// Only these statuses are followed, and only when they carry a Location header; 300, 304 and any
// other 3xx come back as ordinary responses.
bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A minimal DER reader: enough to walk a certificate down to its public key.
class DerReader
{
public:
    explicit DerReader(QByteArrayView bytes)
        : m_bytes(bytes)
    {
    }

    bool atEnd() const { return m_pos >= m_bytes.size(); }

    // Reads the next element; false when it is malformed.
    bool next(std::uint8_t &tag, QByteArrayView &content)
    {
        // Each element is one tag byte, then a length. Below 0x80 that byte is the length itself;
        // otherwise its low seven bits count the big-endian length bytes that follow, so 0x82 0x01
        // 0x0a gives 266.
        if (m_pos + 2 > m_bytes.size())
            return false;
        tag = static_cast<std::uint8_t>(m_bytes[m_pos++]);
        qsizetype length = static_cast<std::uint8_t>(m_bytes[m_pos++]);
        if (length & 0x80) {
            const int count = length & 0x7f;
            // Zero length bytes (the indefinite form), more than four, or length bytes running
            // past the input are refused.
            if (count == 0 || count > 4 || m_pos + count > m_bytes.size())
                return false;
            length = 0;
            for (int i = 0; i < count; ++i)
                length = (length << 8) | static_cast<std::uint8_t>(m_bytes[m_pos++]);
        }
        // The content must fit in what is left of the view; m_pos then moves past it, so the next
        // call reads the sibling element.
        if (length > m_bytes.size() - m_pos)
            return false;
        content = m_bytes.sliced(m_pos, length);
        m_pos += length;
        return true;
    }

private:
    // A view only: the bytes passed in must outlive the reader.
    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
};

constexpr std::uint8_t kSequence = 0x30;
constexpr std::uint8_t kBitString = 0x03;
constexpr std::uint8_t kExplicitVersion = 0xa0;

// The key bytes inside the SubjectPublicKeyInfo of a DER certificate.
std::optional<QByteArray> subjectPublicKeyBits(const QByteArray &der)
{
    std::uint8_t tag = 0;
    QByteArrayView certificate, tbs, element;
    DerReader outer(der);
    // The outer SEQUENCE is the Certificate; its first child is the TBSCertificate SEQUENCE, whose
    // fields are then read in order.
    if (!outer.next(tag, certificate) || tag != kSequence)
        return std::nullopt;
    DerReader certReader(certificate);
    if (!certReader.next(tag, tbs) || tag != kSequence)
        return std::nullopt;
    DerReader fields(tbs);
    if (!fields.next(tag, element))
        return std::nullopt;
    // The version field is optional and tagged [0]; when present it is skipped, so element always
    // ends on the serial number.
    if (tag == kExplicitVersion && !fields.next(tag, element))
        return std::nullopt;
    // element is the serial number; then signature, issuer, validity, subject.
    for (int i = 0; i < 4; ++i) {
        if (!fields.next(tag, element))
            return std::nullopt;
    }
    QByteArrayView spki;
    if (!fields.next(tag, spki) || tag != kSequence)
        return std::nullopt;
    DerReader keyInfo(spki);
    QByteArrayView algorithm, bits;
    if (!keyInfo.next(tag, algorithm) || tag != kSequence)
        return std::nullopt;
    // A BIT STRING's first content byte counts unused trailing bits. A key must have none, and
    // that byte is cut off so the pin covers only the key bytes.
    if (!keyInfo.next(tag, bits) || tag != kBitString || bits.isEmpty() || bits[0] != 0)
        return std::nullopt;
    return bits.sliced(1).toByteArray();
}

// Qt errors without a case here map to unknown, and onFinished then uses Qt's own error text for
// them.
URLError::Code codeFor(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return URLError::Code::cannotConnectToHost;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
        return URLError::Code::networkConnectionLost;
    case QNetworkReply::HostNotFoundError:
        return URLError::Code::cannotFindHost;
    case QNetworkReply::TimeoutError:
    // A cancel the session did not ask for is Qt's transfer time-out.
    case QNetworkReply::OperationCanceledError:
        return URLError::Code::timedOut;
    case QNetworkReply::SslHandshakeFailedError:
        return URLError::Code::secureConnectionFailed;
    case QNetworkReply::NetworkSessionFailedError:
        return URLError::Code::notConnectedToInternet;
    case QNetworkReply::ProtocolUnknownError:
        return URLError::Code::unsupportedURL;
    case QNetworkReply::TooManyRedirectsError:
        return URLError::Code::httpTooManyRedirects;
    default:
        return URLError::Code::unknown;
    }
}

// Errors below 200 are about the connection; from 200 on Qt names an HTTP status, which is
// an answer, not a failure.
bool isTransportError(QNetworkReply::NetworkError error)
{
    // Example: ContentNotFoundError for a 404 is not a transport error, so that reply still takes
    // the response path with its status.
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

// A result holding only the error: no body and no response.
SecureURLResult failure(SessionError error)
{
    SecureURLResult result;
    result.error = std::move(error);
    return result;
}

SecureURLResult failure(URLError::Code code)
{
    return failure(SessionError(URLError::make(code)));
}

QString lowerHost(const QUrl &url)
{
    return url.host().toLower();
}

// Headers that say only what the body is and what is wanted back: they may follow a redirect
// to another origin. Every other header the caller set (credentials, cookies, an API key of
// the card or the action) was meant for the first origin alone.
bool followsToOtherOrigins(const QByteArray &field)
{
    // Matched case-insensitively, as HTTP field names are.
    for (const char *name : { "Accept", "Accept-Language", "Content-Type", "User-Agent" }) {
        if (field.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

// One request's state across all of its redirect hops, shared through a shared_ptr by the timer
// and every reply slot.
struct SecureURLSession::Task
{
    enum class Abort { none, refusedCertificate, resourceTimeout, tooLarge };

    URLRequest request; // the current hop
    std::optional<URLOrigin> firstOrigin;
    int redirects = 0;
    // Kept apart from context because a QPointer reads null both when no context was given and
    // when the given one was destroyed.
    bool hasContext = false;
    QPointer<QObject> context;
    Completion done;
    QTimer *resourceTimer = nullptr;
    // A QPointer, so the overall timer sees null once the reply is gone rather than aborting a
    // deleted object.
    QPointer<QNetworkReply> reply;
    // Why the session aborted the reply. onFinished reads it before Qt's error code, because any
    // abort shows there as OperationCanceledError.
    Abort abort = Abort::none;
    // Set when the system refused the certificate, so the resulting handshake failure is reported
    // as cancelled.
    bool certificateRefused = false;
    // Set by finish(); any later finished signal for this Task is then ignored.
    bool finished = false;
};

SecureURLSession::SecureURLSession(QObject *parent)
    : SecureURLSession(Options(), parent)
{
}

SecureURLSession::SecureURLSession(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    // A configuration is built only when there are extra roots; otherwise requests keep Qt's
    // default one.
    if (!m_options.extraCACertificates.isEmpty()) {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setCaCertificates(QSslConfiguration::systemCaCertificates() +
                                        m_options.extraCACertificates);
        m_sslConfiguration = configuration;
    }
}

SecureURLSession::~SecureURLSession() = default;

std::optional<std::string> SecureURLSession::publicKeyPin(const QSslCertificate &certificate)
{
    // Hashes the key bytes rather than the whole DER, so a reissued certificate with the same key
    // keeps its pin.
    const auto bits = subjectPublicKeyBits(certificate.toDer());
    if (!bits)
        return std::nullopt;
    return QCryptographicHash::hash(*bits, QCryptographicHash::Sha256).toBase64().toStdString();
}

std::optional<SessionError> SecureURLSession::checkURL(const QUrl &url) const
{
    if (url.isEmpty() || !url.isValid())
        return URLError::make(URLError::Code::badURL);
    const QString scheme = url.scheme().toLower();
    if (m_options.enforceHTTPS && scheme != QLatin1String("https") && !isLocalHost(url))
        return SecureURLError::insecureConnection;
    // Qt would also read file:, data: and qrc: addresses; nothing here may.
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return URLError::make(URLError::Code::unsupportedURL);
    // A valid http or https URL can still name no host.
    if (url.host().isEmpty())
        return URLError::make(URLError::Code::badURL);
    return std::nullopt;
}

bool SecureURLSession::pinCheckPasses(const QList<QSslCertificate> &chain) const
{
    // Passes when any certificate in the chain carries any accepted pin. Unreadable certificates
    // are skipped, and an empty chain fails.
    for (const QSslCertificate &certificate : chain) {
        const auto pin = publicKeyPin(certificate);
        if (pin && m_options.pinnedKeyHashes.count(*pin))
            return true;
    }
    return false;
}

void SecureURLSession::data(const URLRequest &request, QObject *context, Completion done)
{
    // Shared so that the timer, every reply slot and a deferred failure all keep the same Task
    // alive.
    auto task = std::make_shared<Task>();
    task->request = request;
    task->firstOrigin = URLOrigin::of(request.url);
    task->hasContext = context != nullptr;
    task->context = context;
    task->done = std::move(done);

    // A refused URL still completes on a later event-loop turn, through finishLater, so done never
    // runs inside data().
    if (auto error = checkURL(request.url)) {
        finishLater(task, failure(std::move(*error)));
        return;
    }

    // Parented to the session and started only once, so its limit spans every redirect hop;
    // finish() stops and deletes it.
    task->resourceTimer = new QTimer(this);
    task->resourceTimer->setSingleShot(true);
    connect(task->resourceTimer, &QTimer::timeout, this, [task] {
        // Marked before aborting, so onFinished reports timedOut instead of reading Qt's cancel
        // code.
        task->abort = Task::Abort::resourceTimeout;
        if (task->reply)
            task->reply->abort();
    });
    task->resourceTimer->start(m_options.resourceTimeout);
    send(task);
}

void SecureURLSession::send(const std::shared_ptr<Task> &task)
{
    const URLRequest &hop = task->request;
    QNetworkRequest request(hop.url);
    // Qt must not follow redirects itself: onFinished follows them, so each hop is checked and its
    // headers filtered.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The cache is neither read nor written, so every answer comes from the server.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Qt's transfer timeout limits idle time on this hop only, and a request's own timeout wins
    // over the session default. Qt's cancel on expiry maps to timedOut in codeFor.
    request.setTransferTimeout(static_cast<int>(hop.timeout.value_or(m_options.requestTimeout).count()));
    for (const auto &[field, value] : hop.headers)
        request.setRawHeader(field, value);
    // The extra-CA configuration goes only on https hops, and only when one was built.
    if (m_sslConfiguration && hop.url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        request.setSslConfiguration(*m_sslConfiguration);

    // Made at the first request: a session that never fetches (most, in a program living in
    // the tray) costs no network stack.
    if (!m_manager)
        m_manager = new QNetworkAccessManager(this);
    QNetworkReply *reply = m_manager->sendCustomRequest(request, hop.method, hop.body);
    task->reply = reply;
    const QString host = lowerHost(hop.url);
    // This is an exact lower-case match, so a subdomain of a pinned host is not pinned. It also
    // decides the sslErrors slot: self-signed certificates are accepted only for unpinned hosts,
    // and otherwise the refusal is recorded.
    const bool pinned = m_options.pinnedDomains.count(host.toStdString()) > 0;

    // The reply's slots hold the task; Qt may let go of them on its network thread.
    connect(reply, &QNetworkReply::sslErrors, this, handoff::handed([this, task, reply, pinned](const QList<QSslError> &) {
        // Pinning adds to the system's evaluation; it never replaces it.
        if (m_options.allowSelfSigned && !pinned)
            reply->ignoreSslErrors();
        else
            task->certificateRefused = true;
    }));
    if (pinned) {
        // Emitted after the handshake and before anything of the request is written.
        connect(reply, &QNetworkReply::encrypted, this, handoff::handed([this, task, reply] {
            // Any certificate in the presented chain may carry the pin; on failure the reply is
            // aborted before the request goes out.
            if (!pinCheckPasses(reply->sslConfiguration().peerCertificateChain())) {
                task->abort = Task::Abort::refusedCertificate;
                reply->abort();
            }
        }));
    }
    // Copied into the lambda, so the slot needs only the Task and the reply.
    const std::int64_t maxBytes = m_options.maxResponseBytes;
    connect(reply, &QNetworkReply::downloadProgress, this,
            handoff::handed([task, reply, maxBytes](qint64 received, qint64 total) {
                // total is the announced body size, or -1 when unknown. A large Content-Length
                // therefore aborts before the body arrives, while received caps everything else.
                if (received > maxBytes || total > maxBytes) {
                    task->abort = Task::Abort::tooLarge;
                    reply->abort();
                }
            }));
    connect(reply, &QNetworkReply::finished, this, handoff::handed([this, task, reply] { onFinished(task, reply); }));
}

void SecureURLSession::onFinished(const std::shared_ptr<Task> &task, QNetworkReply *reply)
{
    // deleteLater, because this runs from the reply's own finished signal; nulling task->reply
    // keeps the timer from aborting it.
    reply->deleteLater();
    task->reply = nullptr;
    // Guards against a second completion; finish() sets the flag.
    if (task->finished)
        return;

    // Abort reasons are checked first: after abort() Qt reports OperationCanceledError, which
    // codeFor would otherwise read as a time-out.
    if (task->abort == Task::Abort::refusedCertificate) {
        finish(task, failure(URLError::Code::cancelled));
        return;
    }
    if (task->abort == Task::Abort::resourceTimeout) {
        finish(task, failure(URLError::Code::timedOut));
        return;
    }
    if (task->abort == Task::Abort::tooLarge) {
        // Example: the default 32 MiB cap gives "The response is larger than 32 MiB"; a cap under
        // 1 MiB divides to 0 and gets the generic text.
        const std::int64_t mib = m_options.maxResponseBytes / (1024 * 1024);
        finish(task, failure(SessionError(URLError { URLError::Code::unknown,
                                                     mib > 0 ? "The response is larger than " + std::to_string(mib) + " MiB"
                                                             : "The response is too large" })));
        return;
    }

    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A missing status means no HTTP answer was read, whereas an HTTP error with a valid status
    // goes on as a response.
    if (!status.isValid() || isTransportError(error)) {
        // No error and yet no status is treated as a malformed answer.
        if (error == QNetworkReply::NoError) {
            finish(task, failure(URLError::Code::badServerResponse));
            return;
        }
        // The sslErrors slot recorded a refusal, so this handshake failure is reported the same
        // way as a failed pin.
        if (error == QNetworkReply::SslHandshakeFailedError && task->certificateRefused) {
            finish(task, failure(URLError::Code::cancelled));
            return;
        }
        const URLError::Code code = codeFor(error);
        URLError urlError = URLError::make(code);
        // Codes without a case of their own keep Qt's text as the description.
        if (code == URLError::Code::unknown)
            urlError.description = reply->errorString().toStdString();
        finish(task, failure(SessionError(std::move(urlError))));
        return;
    }

    const int statusCode = status.toInt();
    const QByteArray location = reply->rawHeader("Location");
    // A redirect status without a Location is delivered as a normal response.
    if (isRedirectStatus(statusCode) && !location.isEmpty()) {
        // The count rises before the check, so with maxRedirects 16 the 17th redirect fails.
        if (++task->redirects > m_options.maxRedirects) {
            finish(task, failure(URLError::Code::httpTooManyRedirects));
            return;
        }
        // Resolved against this hop's URL, so a relative Location such as /next keeps the current
        // scheme and host.
        const QUrl target = reply->url().resolved(QUrl(QString::fromUtf8(location)));
        // Each target passes the same checks as the first URL. When HTTPS is enforced, a redirect
        // from https to plain http on a non-local host therefore fails with insecureConnection.
        if (auto refusal = checkURL(target)) {
            finish(task, failure(std::move(*refusal)));
            return;
        }
        URLRequest next = task->request;
        next.url = target;
        // A 303 turns every method but HEAD into GET, and 301 and 302 turn only POST into GET; 307
        // and 308 keep method and body. Example: a PUT answered by 302 stays a PUT with its body.
        const bool toGet = statusCode == 303
            ? next.method != "HEAD"
            : (statusCode == 301 || statusCode == 302) && next.method == "POST";
        if (toGet) {
            next.method = "GET";
            next.body.clear();
            next.removeValue("Content-Type");
            next.removeValue("Content-Length");
        }
        // Compared with the first request, not the previous hop; once dropped they stay dropped.
        if (URLOrigin::of(target) != task->firstOrigin) {
            // Only the four headers above survive. Example: a.example to b.example to a.example
            // loses an Authorization header at the second hop and does not regain it at the third.
            next.headers.removeIf([](const auto &header) { return !followsToOtherOrigins(header.first); });
        }
        // The next hop reuses the same Task, so the redirect count, the overall timer and the
        // first origin all carry over.
        task->request = std::move(next);
        send(task);
        return;
    }

    SecureURLResult result;
    // Every status, 4xx and 5xx included, ends here with its body.
    result.data = reply->readAll();
    HTTPURLResponse response;
    // The final hop's URL, which after redirects differs from the request's URL.
    response.url = reply->url();
    response.statusCode = statusCode;
    for (const auto &pair : reply->rawHeaderPairs())
        response.headers.append({ pair.first, pair.second });
    result.response = std::move(response);
    finish(task, std::move(result));
}

void SecureURLSession::finish(const std::shared_ptr<Task> &task, SecureURLResult result)
{
    // Marked before the callback, so a finished signal arriving later returns early in onFinished.
    task->finished = true;
    if (task->resourceTimer) {
        task->resourceTimer->stop();
        task->resourceTimer->deleteLater();
        task->resourceTimer = nullptr;
    }
    // A context was given and is gone: the result is dropped, although the timer has already been
    // cleaned up above.
    if (task->hasContext && !task->context)
        return;
    // Moved out so the completion runs at most once and its captures are released, even while the
    // Task lives on in a pending slot.
    Completion done = std::move(task->done);
    if (done)
        done(std::move(result));
}

void SecureURLSession::finishLater(const std::shared_ptr<Task> &task, SecureURLResult result)
{
    // Zero delay with the session as context: the result arrives on the next event-loop turn, or
    // not at all if the session is destroyed first.
    QTimer::singleShot(
        0, this, [this, task, result = std::move(result)]() mutable { finish(task, std::move(result)); });
}

} // namespace quillpane
