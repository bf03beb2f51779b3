/*
 * Tests SecureURLSession against local fixture HTTP and HTTPS servers. The cases cover which URLs
 * may be fetched at all, how statuses, headers and redirects pass, time-outs and transport
 * failures, callbacks bound to a context, certificate trust, key pinning and a cap on body size.
 * fetch turns the session's callback into a blocking call by running an event loop until the
 * result arrives or 20 s pass. The certificates come from a shell script that runs openssl once. A
 * lazily built TestPKI keeps them in a temporary directory, and every TLS test shares it.
 */
#include "sources/SecureURLSession.h"

#include "fakes/FixtureHTTPServer.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

using namespace quillpane;
using namespace std::chrono_literals;

namespace {

// A root CA, an RSA intermediate and EC leaves (one for localhost/127.0.0.1, one for another
// host), plus a self-signed localhost certificate, made once with the openssl CLI.
const char *kMakeCertificates = R"(set -e
ec="-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
openssl req -x509 $ec -keyout root.key -out root.pem -days 2 -subj "/CN=Fixture Root" \
  -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign
openssl req -newkey rsa:2048 -nodes -keyout int.key -out int.csr -subj "/CN=Fixture Intermediate"
printf 'basicConstraints=critical,CA:TRUE,pathlen:0\nkeyUsage=critical,keyCertSign,cRLSign\n' > int.ext
openssl x509 -req -in int.csr -CA root.pem -CAkey root.key -CAcreateserial -out int.pem -days 2 -extfile int.ext
leaf() {
  openssl req $ec -keyout $1.key -out $1.csr -subj "/CN=$1"
  printf "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nsubjectAltName=$2\n" > $1.ext
  openssl x509 -req -in $1.csr -CA int.pem -CAkey int.key -CAcreateserial -out $1.pem -days 2 -extfile $1.ext
}
leaf leaf "DNS:localhost,IP:127.0.0.1"
leaf otherhost "DNS:other.test"
openssl req -x509 $ec -keyout self.key -out self.pem -days 2 -subj "/CN=localhost" \
  -addext subjectAltName=DNS:localhost,IP:127.0.0.1
openssl x509 -in int.pem -pubkey -noout > int.pub
openssl rsa -pubin -in int.pub -RSAPublicKey_out -outform DER -out int.pkcs1.der
openssl pkey -pubin -in int.pub -outform DER -out int.spki.der
openssl x509 -in leaf.pem -pubkey -noout | openssl pkey -pubin -outform DER -out leaf.spki.der
)";

// Owns the temporary directory that holds the generated files. ok records whether the script
// succeeded, and each TLS test asserts it before using any file.
struct TestPKI
{
    QTemporaryDir dir;
    bool ok = false;

    // Returns the named file's bytes, or an empty array when the file cannot be opened. A missing
    // file therefore surfaces later as an unusable certificate or key, not here.
    QByteArray read(const QString &name) const
    {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QSslCertificate certificate(const QString &name) const
    {
        // Loads a PEM certificate by base name, so "leaf" reads leaf.pem.
        return QSslCertificate(read(name + ".pem"), QSsl::Pem);
    }
    // Keys are read as EC. The script makes EC keys for the root, both leaves and the self-signed
    // certificate, and RSA only for the intermediate, whose key is never loaded here.
    QSslKey key(const QString &name) const { return QSslKey(read(name + ".key"), QSsl::Ec, QSsl::Pem); }
    // A pin is the base64 of the SHA-256 of the given bytes, the form that publicKeyPin results
    // are compared with below.
    static std::string pinOf(const QByteArray &bytes)
    {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toBase64().toStdString();
    }
};

TestPKI &pki()
{
    // Built on the first call and never freed, so the script runs once per test process and the
    // directory outlives every test.
    static TestPKI *instance = [] {
        auto *p = new TestPKI;
        QProcess sh;
        sh.setWorkingDirectory(p->dir.path());
        // Merging the channels lets a failure message carry openssl's stderr as well as its
        // stdout.
        sh.setProcessChannelMode(QProcess::MergedChannels);
        sh.start("sh", { "-c", kMakeCertificates });
        // Success needs the shell to finish within 60 s, exit normally and return 0. Because of
        // set -e, any failing openssl step fails the whole script.
        p->ok = sh.waitForFinished(60000) && sh.exitStatus() == QProcess::NormalExit && sh.exitCode() == 0;
        if (!p->ok)
            ADD_FAILURE() << sh.readAll().toStdString();
        return p;
    }();
    return *instance;
}

SecureURLResult fetch(SecureURLSession &session, const URLRequest &request)
{
    // Filled by the callback; it stays empty if no result comes.
    std::optional<SecureURLResult> out;
    QEventLoop loop;
    // No context object is passed, so only the session's lifetime bounds the callback.
    session.data(request, nullptr, [&](SecureURLResult result) {
        out = std::move(result);
        loop.quit();
    });
    // Caps the wait at 20 s, so a hung request fails the test instead of blocking it.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    // Skips the loop when the callback already ran inside data(). Entering the loop then would
    // only end at the 20 s timer.
    if (!out)
        loop.exec();
    if (!out) {
        ADD_FAILURE() << "no result";
        // Returns an empty result after recording the failure, so callers can go on.
        return {};
    }
    return *out;
}

SecureURLResult fetch(SecureURLSession &session, const QString &url)
{
    return fetch(session, URLRequest(QUrl(url)));
}

std::string describe(const SecureURLResult &r)
{
    // "ok" stands for no error, which lets assertions compare messages as plain strings.
    return r.error ? localizedDescription(*r.error) : "ok";
}

bool isInsecure(const SecureURLResult &r)
{
    // True only for the session's insecure-connection error, not for any URL error code.
    return r.error && std::holds_alternative<SecureURLError>(*r.error) &&
        std::get<SecureURLError>(*r.error) == SecureURLError::insecureConnection;
}

SecureURLSession::Options trustingFixtureRoot()
{
    SecureURLSession::Options options;
    // Adds the generated root to the trust store. The intermediate is not added; servers must send
    // it in their chain.
    options.extraCACertificates = { pki().certificate("root") };
    return options;
}

} // namespace

TEST(SecureURLSessionTest, IsLocalHostTable)
{
    const std::pair<const char *, bool> cases[] = {
        { "http://localhost/x", true },  { "http://LOCALHOST:8080/", true },
        { "http://127.0.0.1:1/", true }, { "http://[::1]/", true },
        { "http://[::1]:9000/a", true }, { "http://192.168.1.10/", false },
        { "http://127.0.0.2/", false },  { "http://localhost.evil.com/", false },
        { "file:///etc/passwd", false }, { "relative/path", false },
    };
    for (const auto &[url, expected] : cases)
        EXPECT_EQ(isLocalHost(QUrl(url)), expected) << url;
}

TEST(SecureURLSessionTest, HttpsRuleRefusesBeforeConnectingAndOnlyFetchesHttp)
{
    SecureURLSession session;
    for (const char *url : { "http://192.168.1.10/", "http://example.com/a", "ftp://example.com/f",
                             "file:///etc/passwd", "ws://example.com/" }) {
        // Non-local hosts over http, ftp, file or ws all fail with the HTTPS message.
        const auto r = fetch(session, QString(url));
        EXPECT_TRUE(isInsecure(r)) << url << ": " << describe(r);
        EXPECT_EQ(describe(r), "Connection must use HTTPS");
    }
    // Local hosts pass the HTTPS rule, but nothing other than http(s) is ever read.
    for (const char *url : { "file://localhost/etc/passwd", "data://localhost/x", "qrc://localhost/x" }) {
        // Local hosts with schemes other than http(s) give unsupportedURL and no data.
        const auto r = fetch(session, QString(url));
        EXPECT_EQ(r.urlErrorCode(), URLError::Code::unsupportedURL) << url << ": " << describe(r);
        EXPECT_TRUE(r.data.isEmpty());
    }
    // An empty URL string is a bad URL rather than an insecure one.
    EXPECT_EQ(fetch(session, QString()).urlErrorCode(), URLError::Code::badURL);
}

TEST(SecureURLSessionTest, LocalPlainHttpPassesInAnyLetterCase)
{
    FixtureHTTPServer server;
    ASSERT_TRUE(server.start());
    SecureURLSession session;
    // The server's own address, the host written as LOCALHOST and an upper-cased scheme all pass
    // the local rule.
    for (const QString &url :
         { server.url("/a"), server.url("/b", "LOCALHOST"), server.url("/c").replace("http:", "HTTP:") }) {
        const auto r = fetch(session, url);
        ASSERT_TRUE(r.ok()) << url.toStdString() << ": " << describe(r);
        EXPECT_EQ(r.response->statusCode, 200);
        EXPECT_EQ(r.data, "ok");
    }
}

TEST(SecureURLSessionTest, EveryStatusIsANormalResponse)
{
    FixtureHTTPServer server([](const FixtureRequest &req) {
        // The path names the status to answer with, so "/404" gives 404 with the text body.
        return FixtureResponse::text(req.path().mid(1).toInt(), "status body");
    });
    ASSERT_TRUE(server.start());
    SecureURLSession session;
    for (int status : { 200, 204, 300, 304, 401, 403, 404, 500, 503 }) {
        const auto r = fetch(session, server.url("/" + QString::number(status)));
        // ok() holds for client and server error statuses as well as success.
        ASSERT_TRUE(r.ok()) << status << ": " << describe(r);
        EXPECT_EQ(r.response->statusCode, status);
        // 204 and 304 are answered without a body, so only the other statuses are checked for it.
        if (status != 204 && status != 304) {
            EXPECT_EQ(r.data, "status body") << status;
        }
    }
    // A redirect status without a Location is an answer too.
    server.handler = [](const FixtureRequest &) {
        return FixtureResponse::text(302, "no location");
    };
    const auto r = fetch(session, server.url("/"));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.response->statusCode, 302);
}

TEST(SecureURLSessionTest, AuthorizationHeadersPassThroughWithCustomHeaders)
{
    FixtureHTTPServer server;
    ASSERT_TRUE(server.start());
    SecureURLSession session;
    // Basic and Bearer values are each sent unchanged, alongside a custom header.
    for (const QByteArray &auth : { QByteArray("Basic dXNlcjpwdw=="), QByteArray("Bearer tok-123") }) {
        URLRequest request(QUrl(server.url("/")));
        request.setValue(auth, "Authorization");
        request.setValue("k1", "X-Api-Key");
        ASSERT_TRUE(fetch(session, request).ok());
        // requests records what the server received, so last() is the request just sent.
        EXPECT_EQ(server.requests.last().header("Authorization"), auth);
        EXPECT_EQ(server.requests.last().header("X-Api-Key"), "k1");
    }
}

TEST(SecureURLSessionTest, RedirectsToAnotherOriginDropEveryHeaderButTheBodysKind)
{
    FixtureHTTPServer target;
    ASSERT_TRUE(target.start());
    // /same-port redirects with a relative Location that stays on the origin. /other-port names
    // the target's full URL, and /other-host also writes the host as localhost. /bounce goes to
    // the target, which sends it back to the origin.
    FixtureHTTPServer origin([&](const FixtureRequest &req) {
        const QByteArray p = req.path();
        if (p == "/same-port")
            return FixtureResponse::redirect(302, "/final");
        if (p == "/other-port")
            return FixtureResponse::redirect(302, target.url("/final").toUtf8());
        if (p == "/other-host")
            return FixtureResponse::redirect(301, target.url("/final", "localhost").toUtf8());
        if (p == "/bounce") // A -> B -> A: every hop is compared with A
            return FixtureResponse::redirect(307, target.url("/back", "localhost").toUtf8());
        return FixtureResponse::text(200, "final");
    });
    ASSERT_TRUE(origin.start());
    // Set after the origin has started, so that /back can name the origin's address.
    target.handler = [&](const FixtureRequest &req) {
        if (req.path() == "/back")
            return FixtureResponse::redirect(307, origin.url("/final").toUtf8());
        return FixtureResponse::text(200, "final");
    };
    SecureURLSession session;
    struct Case
    {
        const char *path;
        bool keepsHeaders;
    };
    // Another port is another origin; so is another host. Once dropped, headers stay dropped.
    for (const Case c : { Case { "/same-port", true }, Case { "/other-port", false },
                          Case { "/other-host", false }, Case { "/bounce", false } }) {
        // Cleared for each case so that the last request seen belongs to this case.
        origin.requests.clear();
        target.requests.clear();
        URLRequest request(QUrl(origin.url(c.path)));
        // Authorization, X-Api-Key and Cookie are expected to be dropped on a cross-origin hop,
        // while Accept is kept.
        request.setValue("Bearer secret", "Authorization");
        request.setValue("key", "X-Api-Key");
        request.setValue("session=1", "Cookie");
        request.setValue("application/json", "Accept");
        const auto r = fetch(session, request);
        ASSERT_TRUE(r.ok()) << c.path << ": " << describe(r);
        EXPECT_EQ(r.response->statusCode, 200) << c.path;
        EXPECT_EQ(r.data, "final");
        // The final hop lands on the origin when the origin saw more than one request (same-port,
        // bounce) or the target saw none. Otherwise it lands on the target (other-port,
        // other-host).
        const FixtureRequest &last = origin.requests.size() > 1 || target.requests.isEmpty()
            ? origin.requests.last()
            : target.requests.last();
        EXPECT_EQ(last.path(), "/final") << c.path;
        for (const char *header : { "Authorization", "X-Api-Key", "Cookie" })
            EXPECT_EQ(last.header(header).has_value(), c.keepsHeaders) << c.path << " " << header;
        // Accept survives every hop, including those that drop the credentials.
        EXPECT_EQ(last.header("Accept"), "application/json") << c.path;
        // The response reports the address of the last hop, not the first.
        EXPECT_TRUE(r.response->url.path() == "/final") << c.path;
    }
}

TEST(SecureURLSessionTest, RedirectMethodRules)
{
    FixtureHTTPServer server([](const FixtureRequest &req) {
        const QByteArray p = req.path();
        // /a/rNNN redirects with status NNN to ../final, which resolves from /a/ to /final. Any
        // other path echoes the method and body.
        if (p.startsWith("/a/r"))
            return FixtureResponse::redirect(p.mid(4).toInt(), "../final?from=" + p.mid(4));
        return FixtureResponse::text(200, req.method + " " + req.body);
    });
    ASSERT_TRUE(server.start());
    SecureURLSession session;
    struct Case
    {
        QByteArray method;
        int status;
        QByteArray expected;
    };
    // 301, 302 and 303 turn a POST into a GET without body, and 303 does so for a PUT too. 307,
    // 308, and a PUT under 302, keep the method and the body.
    for (const Case &c :
         { Case { "POST", 301, "GET " }, Case { "POST", 302, "GET " }, Case { "POST", 303, "GET " },
           Case { "PUT", 303, "GET " }, Case { "POST", 307, "POST payload" },
           Case { "POST", 308, "POST payload" }, Case { "PUT", 302, "PUT payload" } }) {
        URLRequest request(QUrl(server.url("/a/r" + QString::number(c.status))));
        request.method = c.method;
        request.body = "payload";
        request.setValue("text/plain", "Content-Type");
        const auto r = fetch(session, request);
        ASSERT_TRUE(r.ok()) << describe(r);
        EXPECT_EQ(r.data, c.expected) << c.method.toStdString() << " " << c.status;
        // The relative Location was resolved against the redirecting address.
        EXPECT_EQ(server.requests.last().target, "/final?from=" + QByteArray::number(c.status));
        // Content-Type goes with the body: it is dropped when the hop becomes a GET and kept
        // otherwise.
        EXPECT_EQ(server.requests.last().header("Content-Type").has_value(), c.expected != "GET ");
    }
}

TEST(SecureURLSessionTest, RedirectHopLimitAndHopPolicy)
{
    // /hop/N redirects down to /hop/0, so /hop/N takes N redirects before the final answer.
    FixtureHTTPServer server([](const FixtureRequest &req) {
        const QByteArray p = req.path();
        if (p.startsWith("/hop/")) {
            const int left = p.mid(5).toInt();
            return left == 0 ? FixtureResponse::text(200, "end")
                             : FixtureResponse::redirect(302, "/hop/" + QByteArray::number(left - 1));
        }
        if (p == "/to-remote-http")
            return FixtureResponse::redirect(302, "http://example.com/steal");
        if (p == "/to-file")
            return FixtureResponse::redirect(302, "file:///etc/passwd");
        if (p == "/to-local-file")
            return FixtureResponse::redirect(302, "file://localhost/etc/passwd");
        return FixtureResponse::text(404, "");
    });
    ASSERT_TRUE(server.start());
    SecureURLSession session;
    // 16 redirects pass; one more fails with too many redirects.
    const auto sixteen = fetch(session, server.url("/hop/16"));
    ASSERT_TRUE(sixteen.ok()) << describe(sixteen);
    EXPECT_EQ(sixteen.data, "end");
    EXPECT_EQ(fetch(session, server.url("/hop/17")).urlErrorCode(), URLError::Code::httpTooManyRedirects);

    // Redirect targets face the same rules as the first URL. Remote http and a file URL without
    // host are insecure, and a local file URL is unsupported.
    EXPECT_TRUE(isInsecure(fetch(session, server.url("/to-remote-http"))));
    EXPECT_TRUE(isInsecure(fetch(session, server.url("/to-file"))));
    EXPECT_EQ(fetch(session, server.url("/to-local-file")).urlErrorCode(), URLError::Code::unsupportedURL);
}

TEST(SecureURLSessionTest, TimeoutsAndTransportErrors)
{
    // /hang never answers. /slow/N redirects down to /slow/0, and every answer there is delayed
    // 500 ms.
    FixtureHTTPServer server([](const FixtureRequest &req) {
        FixtureResponse r = FixtureResponse::text(200, "late");
        if (req.path() == "/hang")
            r.hang = true;
        if (req.path().startsWith("/slow/")) {
            const int left = req.path().mid(6).toInt();
            r = left == 0 ? FixtureResponse::text(200, "end")
                          : FixtureResponse::redirect(302, "/slow/" + QByteArray::number(left - 1));
            r.delayMs = 500;
        }
        return r;
    });
    ASSERT_TRUE(server.start());
    // Wide margins both ways, so a busy machine decides nothing: a hop takes a sixth of the
    // request time-out, two hops a quarter of the resource time-out, thirteen far more.
    SecureURLSession::Options options;
    // 3 s is allowed for each request and 4 s for the whole fetch with its redirects.
    options.requestTimeout = 3000ms;
    options.resourceTimeout = 4000ms;
    SecureURLSession session(options);

    // A hung request hits the 3 s request time-out.
    EXPECT_EQ(fetch(session, server.url("/hang")).urlErrorCode(), URLError::Code::timedOut);
    // Each hop is well inside the request time-out; together they pass the resource time-out.
    EXPECT_TRUE(fetch(session, server.url("/slow/1")).ok());
    // /slow/12 makes thirteen answers, about 6.5 s. No single hop passes 3 s, but the total passes
    // 4 s.
    EXPECT_EQ(fetch(session, server.url("/slow/12")).urlErrorCode(), URLError::Code::timedOut);

    // Nothing listens on a port that was just released.
    QTcpServer closed;
    // Port 0 lets the system pick a free port, which is then closed, so connecting to it is
    // refused.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    EXPECT_EQ(fetch(session, QString("http://127.0.0.1:%1/").arg(port)).urlErrorCode(),
              URLError::Code::cannotConnectToHost);
}

TEST(SecureURLSessionTest, CallbackIsDroppedWithItsContext)
{
    FixtureHTTPServer server;
    ASSERT_TRUE(server.start());
    SecureURLSession session;
    bool called = false;
    // The callback is bound to this object, and resetting it before the reply arrives must keep
    // the callback from running.
    auto context = std::make_unique<QObject>();
    session.data(URLRequest(QUrl(server.url("/"))), context.get(), [&](SecureURLResult) { called = true; });
    context.reset();
    // A second request finishing afterwards shows the first had time to finish too.
    EXPECT_TRUE(fetch(session, server.url("/")).ok());
    EXPECT_FALSE(called);
}

TEST(SecureURLSessionTest, TrustedChainWorksAndUntrustedCertificatesAreCancelled)
{
    TestPKI &p = pki();
    ASSERT_TRUE(p.ok);
    // The leaf with its intermediate; the root is known only through the client's trust options.
    const QList<QSslCertificate> chain = { p.certificate("leaf"), p.certificate("int") };
    // The answer is a 500, so a passing fetch shows that the TLS handshake succeeded, regardless
    // of status.
    FixtureHTTPServer good([](const FixtureRequest &) { return FixtureResponse::text(500, "tls"); });
    ASSERT_TRUE(good.startTLS(chain, p.key("leaf")));
    FixtureHTTPServer self;
    ASSERT_TRUE(self.startTLS({ p.certificate("self") }, p.key("self")));
    FixtureHTTPServer wrongHost;
    // The otherhost certificate is valid only for other.test, so it fails the name check on
    // localhost.
    ASSERT_TRUE(wrongHost.startTLS({ p.certificate("otherhost"), p.certificate("int") }, p.key("otherhost")));

    SecureURLSession session(trustingFixtureRoot());
    for (const QString &host : { QString("localhost"), QString("127.0.0.1") }) {
        const auto r = fetch(session, good.url("/", host));
        ASSERT_TRUE(r.ok()) << describe(r);
        EXPECT_EQ(r.response->statusCode, 500);
        EXPECT_EQ(r.data, "tls");
    }
    // A self-signed certificate and a name mismatch both cancel the fetch before any request
    // reaches the server.
    for (FixtureHTTPServer *server : { &self, &wrongHost }) {
        const auto r = fetch(session, server->url("/", "localhost"));
        EXPECT_EQ(r.urlErrorCode(), URLError::Code::cancelled) << describe(r);
        EXPECT_TRUE(server->requests.isEmpty());
    }
    // Without the fixture root the good chain is untrusted as well.
    SecureURLSession systemOnly;
    EXPECT_EQ(fetch(systemOnly, good.url("/", "localhost")).urlErrorCode(), URLError::Code::cancelled);

    // allowSelfSigned accepts what the system evaluation refuses.
    SecureURLSession::Options lax;
    lax.allowSelfSigned = true;
    SecureURLSession laxSession(lax);
    // The self-signed certificate does name localhost, so only its trust is relaxed here.
    EXPECT_TRUE(fetch(laxSession, self.url("/", "localhost")).ok());
}

TEST(SecureURLSessionTest, KeyPinningHashesTheKeyBitsOfAnyCertificateInTheChain)
{
    TestPKI &p = pki();
    ASSERT_TRUE(p.ok);
    // Three candidate pins: the intermediate's RSA key in PKCS#1 form, the same key as a full
    // SubjectPublicKeyInfo, and the leaf's EC point.
    const std::string intermediatePin = TestPKI::pinOf(p.read("int.pkcs1.der"));
    const std::string intermediateSpkiPin = TestPKI::pinOf(p.read("int.spki.der"));
    // The last 65 bytes of the leaf's P-256 SPKI are the uncompressed point: one byte 04, then the
    // 32-byte X and the 32-byte Y.
    const std::string leafPin = TestPKI::pinOf(p.read("leaf.spki.der").right(65)); // 04 || X || Y
    // publicKeyPin hashes the raw key bits (PKCS#1 for RSA, the point for EC), not the whole SPKI.
    EXPECT_EQ(SecureURLSession::publicKeyPin(p.certificate("int")), intermediatePin);
    EXPECT_EQ(SecureURLSession::publicKeyPin(p.certificate("leaf")), leafPin);

    FixtureHTTPServer server;
    ASSERT_TRUE(server.startTLS({ p.certificate("leaf"), p.certificate("int") }, p.key("leaf")));
    struct Case
    {
        std::string pin;
        bool passes;
    };
    // Either key in the served chain matches. The intermediate's SPKI form and an unrelated value
    // do not.
    for (const Case &c : { Case { intermediatePin, true }, Case { leafPin, true },
                           Case { intermediateSpkiPin, false }, Case { "AAAA", false } }) {
        // Each case builds a fresh session that trusts the fixture root and pins only localhost to
        // this one hash.
        SecureURLSession::Options options = trustingFixtureRoot();
        options.pinnedDomains = { "localhost" };
        options.pinnedKeyHashes = { c.pin };
        SecureURLSession session(options);
        server.requests.clear();
        const auto r = fetch(session, server.url("/", "localhost"));
        EXPECT_EQ(r.ok(), c.passes) << c.pin << ": " << describe(r);
        if (!c.passes) {
            EXPECT_EQ(r.urlErrorCode(), URLError::Code::cancelled);
            EXPECT_TRUE(server.requests.isEmpty()) << "request sent despite a failed pin";
        }
        // Hosts that are not listed are not pinned.
        EXPECT_TRUE(fetch(session, server.url("/", "127.0.0.1")).ok());
    }

    // A pin never replaces the system evaluation.
    FixtureHTTPServer self;
    ASSERT_TRUE(self.startTLS({ p.certificate("self") }, p.key("self")));
    SecureURLSession::Options options;
    options.allowSelfSigned = true;
    options.pinnedDomains = { "localhost" };
    // The pin matches the key that is served, so the cancel below is not a pin mismatch.
    options.pinnedKeyHashes = { *SecureURLSession::publicKeyPin(p.certificate("self")) };
    SecureURLSession session(options);
    EXPECT_EQ(fetch(session, self.url("/", "localhost")).urlErrorCode(), URLError::Code::cancelled);
}

TEST(SecureURLSessionTest, HttpsToHttpHopOnlyToLocalHosts)
{
    TestPKI &p = pki();
    ASSERT_TRUE(p.ok);
    FixtureHTTPServer plain;
    ASSERT_TRUE(plain.start());
    // /remote sends an HTTPS request to plain http on a remote host. Any other path goes to the
    // local plain server.
    FixtureHTTPServer tls([&](const FixtureRequest &req) {
        if (req.path() == "/remote")
            return FixtureResponse::redirect(302, "http://example.com/x");
        return FixtureResponse::redirect(302, plain.url("/local").toUtf8());
    });
    ASSERT_TRUE(tls.startTLS({ p.certificate("leaf"), p.certificate("int") }, p.key("leaf")));
    SecureURLSession session(trustingFixtureRoot());
    const auto remote = fetch(session, tls.url("/remote", "localhost"));
    EXPECT_TRUE(isInsecure(remote)) << describe(remote);
    const auto local = fetch(session, tls.url("/local", "localhost"));
    ASSERT_TRUE(local.ok()) << describe(local);
    // The plain server received exactly one request, the redirected one.
    EXPECT_EQ(plain.requests.size(), 1);
}

// A body past the bound fails instead of being held whole; one at the bound arrives.
TEST(SecureURLSessionTest, ResponseBodiesAreBounded)
{
    FixtureHTTPServer server([](const FixtureRequest &req) {
        // The path gives the body length in bytes, so /4194304 answers with 4 MiB of 'x'.
        return FixtureResponse::text(200, QByteArray(req.path().mid(1).toInt(), 'x'));
    });
    ASSERT_TRUE(server.start());
    SecureURLSession::Options options;
    options.maxResponseBytes = 4 * 1024 * 1024;
    SecureURLSession session(options);
    // 4194304 is exactly 4 × 1024 × 1024, the bound; one byte more fails with the size message.
    const auto atBound = fetch(session, server.url("/4194304"));
    ASSERT_TRUE(atBound.ok()) << describe(atBound);
    EXPECT_EQ(atBound.data.size(), 4194304);
    const auto past = fetch(session, server.url("/4194305"));
    ASSERT_FALSE(past.ok());
    EXPECT_EQ(describe(past), "The response is larger than 4 MiB");
}
