#pragma once

#include <QUrl>

namespace quillpane {

// Hands an address to the desktop's default handler for its scheme (a browser for http and
// https, the file manager or an application for file:), behind an interface so that views need
// no desktop and tests can see what would have opened. The widget implementation lives with
// the UI and is installed at start-up.
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;

    // Hands `url` over unchanged and does not wait for the handler. An invalid URL and one
    // without a scheme (a relative reference such as "example.com") open nothing: false.
    bool open(const QUrl &url)
    {
        if (!url.isValid() || url.scheme().isEmpty())
            return false;
        return handOver(url);
    }

protected:
    // False when no handler took the URL.
    virtual bool handOver(const QUrl &url) = 0;
};

} // namespace quillpane
