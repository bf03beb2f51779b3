#pragma once

#include <QUrl>

namespace quillpane {

// True when the URL's host, in lower case, is "localhost", "127.0.0.1" or "::1": the only
// hosts that plain http or ws may reach.
bool isLocalHost(const QUrl &url);

} // namespace quillpane
