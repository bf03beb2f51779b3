#pragma once

// Every outgoing HTTP request to a user-configured or cloud endpoint goes through one of these,
// on one QNetworkAccessManager, with three rules on top of plain Qt networking: plain HTTP only
// to the local machine, server certificates that pass the system's trust evaluation (plus an
// optional key pin per host), and no credentials carried to another origin by a redirect:
// there, only the headers that describe the body and the wanted answer follow. Redirects are
// followed here, not by Qt, so each hop passes the same rules.
//
// Everything runs on the thread the session lives on (the main thread for the program's one);
// nothing blocks: results arrive through a callback on a later turn of the event loop.

#include "sources/LocalHost.h"
#include "sources/SecureURLResult.h"
#include "sources/URLRequest.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

class QNetworkAccessManager;
class QNetworkReply;

namespace quillpane {

class SecureURLSession : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        // Longest wait for more data on one request (a request may ask for its own).
        std::chrono::milliseconds requestTimeout { 30000 };
        // Longest time a whole request may take, every redirect hop included.
        std::chrono::milliseconds resourceTimeout { 60000 };
        // Accepted key pins: standard Base64 of the SHA-256 of a certificate's public key bytes.
        std::set<std::string> pinnedKeyHashes;
        // Lower-case hosts whose certificate chain must carry one of the pins.
        std::set<std::string> pinnedDomains;
        bool enforceHTTPS = true;
        bool allowSelfSigned = false;
        // Trusted besides the system's roots. Tests only: the program never sets it.
        QList<QSslCertificate> extraCACertificates;
        int maxRedirects = 16;
        // A response body past this size fails instead of filling memory.
        std::int64_t maxResponseBytes = 32 * 1024 * 1024;
    };

    using Completion = std::function<void(SecureURLResult)>;

    explicit SecureURLSession(QObject *parent = nullptr);
    explicit SecureURLSession(Options options, QObject *parent = nullptr);
    ~SecureURLSession() override;

    // Sends the request. `done` is called exactly once, on this session's thread, on a later
    // turn of the event loop (never from inside data()); it is dropped when `context` was given
    // and has been destroyed by then. Every HTTP status is a normal result; a non-HTTPS URL to
    // a host that is not local fails with SecureURLError::insecureConnection before anything
    // is sent, and any scheme other than http and https is never fetched.
    void data(const URLRequest &request, QObject *context, Completion done);

    bool enforceHTTPS() const { return m_options.enforceHTTPS; }
    const Options &options() const { return m_options; }
    // Why data() would refuse the URL before sending (the HTTPS rule, a scheme other than http
    // and https, no host); none when it would send it.
    std::optional<SessionError> checkURL(const QUrl &url) const;

    // The certificate's key pin: Base64 of the SHA-256 of the bytes inside the certificate's
    // SubjectPublicKeyInfo BIT STRING (PKCS #1 RSAPublicKey for RSA, the uncompressed point for
    // EC). Absent when the certificate cannot be read.
    static std::optional<std::string> publicKeyPin(const QSslCertificate &certificate);

private:
    struct Task;

    bool pinCheckPasses(const QList<QSslCertificate> &chain) const;
    void send(const std::shared_ptr<Task> &task);
    void onFinished(const std::shared_ptr<Task> &task, QNetworkReply *reply);
    void finish(const std::shared_ptr<Task> &task, SecureURLResult result);
    void finishLater(const std::shared_ptr<Task> &task, SecureURLResult result);

    Options m_options;
    QNetworkAccessManager *m_manager = nullptr;
    std::optional<QSslConfiguration> m_sslConfiguration;
};

} // namespace quillpane
