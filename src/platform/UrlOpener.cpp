#include "platform/UrlOpener.h"

namespace quillpane {

UrlOpener::UrlOpener() = default;
UrlOpener::~UrlOpener() = default;

UrlOpener::Rule UrlOpener::ruleFor(const QUrl &url)
{
    if (!url.isValid() || url.scheme().isEmpty() || url.toEncoded().size() > kMaxLength)
        return Rule::refuse;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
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
