#pragma once

#include <QUrl>

#include <set>
#include <string>

namespace quillpane {

// The cloud's worker hosts (lower case). Pull cards addressed to one of them are sent with
// the account's script token. None are configured yet.
const std::set<std::string> &cloudWorkerHosts();

// True only for an HTTPS URL without user or password, with no port or port 443, whose
// lower-cased host is one of cloudWorkerHosts().
bool isCloudWorkerURL(const QUrl &url);

} // namespace quillpane
