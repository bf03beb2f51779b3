#include "platform/UrlOpener.h"

namespace quillpane {

namespace {

bool hasLineBreak(const QByteArray &decoded)
{
    return decoded.contains('\r') || decoded.contains('\n');
}

// A mail address that only fills in a subject and a body. Any other header field (cc, bcc,
// attach, in-reply-to, ...) can send the mail further or attach a file, and a line break in a
// value can start a header of its own: such an address is shown before it opens.
bool isPlainMailAddress(const QUrl &url)
{
    if (hasLineBreak(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1())))
        return false;
    const QByteArray query = url.query(QUrl::FullyEncoded).toLatin1();
    for (const QByteArray &field : query.split('&')) {
        if (field.isEmpty())
            continue;
        const qsizetype equals = field.indexOf('=');
        const QByteArray name = equals < 0 ? field : field.first(equals);
        const QByteArray value = equals < 0 ? QByteArray() : field.sliced(equals + 1);
        const QByteArray decodedName = QByteArray::fromPercentEncoding(name).toLower();
        if (decodedName != "subject" && decodedName != "body")
            return false;
        if (hasLineBreak(QByteArray::fromPercentEncoding(value)))
            return false;
    }
    return true;
}

} // namespace

UrlOpener::UrlOpener() = default;
UrlOpener::~UrlOpener() = default;

UrlOpener::Rule UrlOpener::ruleFor(const QUrl &url)
{
    if (!url.isValid() || url.scheme().isEmpty() || url.toEncoded().size() > kMaxLength)
        return Rule::refuse;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return Rule::openAtOnce;
    if (scheme == QLatin1String("mailto") && isPlainMailAddress(url))
        return Rule::openAtOnce;
    return Rule::askFirst;
}

bool UrlOpener::open(const QUrl &url)
{
    switch (ruleFor(url)) {
    case Rule::openAtOnce:
        return handOver(url);
    case Rule::refuse:
        return false;
    case Rule::askFirst:
        break;
    }
    if (!m_ask || *m_asking)
        return false;
    *m_asking = true;
    m_ask(url, [this, asking = std::weak_ptr<bool>(m_asking), url](bool accepted) {
        const std::shared_ptr<bool> live = asking.lock();
        if (!live)
            return;
        *live = false;
        if (accepted)
            handOver(url);
    });
    return false;
}

bool UrlOpener::openConfirmed(const QUrl &url)
{
    return ruleFor(url) != Rule::refuse && handOver(url);
}

} // namespace quillpane
