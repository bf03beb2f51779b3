#pragma once

#include <QUrl>

#include <set>
#include <string>

namespace quillpane {

// The cloud's card-worker host (lower case): the one host of the build's
// QUILLPANE_CLOUD_WORKER_HOST, or none in a build without a cloud. Pull cards and push-card
// actions addressed to it are sent with the account's script or action token.
const std::set<std::string> &cloudWorkerHosts();

// True only for an HTTPS URL without user or password, with no port or port 443, whose
// lower-cased host is one of cloudWorkerHosts() (or of `hosts`).
bool isCloudWorkerURL(const QUrl &url);
bool isCloudWorkerURL(const QUrl &url, const std::set<std::string> &hosts);

} // namespace quillpane
