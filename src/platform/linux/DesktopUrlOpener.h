#pragma once

#include "platform/UrlOpener.h"

namespace quillpane {

// Opens addresses through the desktop's URL handlers (xdg-open, the portal's OpenURI).
class DesktopUrlOpener : public UrlOpener
{
protected:
    bool handOver(const QUrl &url) override;
};

} // namespace quillpane
