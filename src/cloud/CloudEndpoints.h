#pragma once

// Where the cloud service lives. Both values are fixed when the program is built (the CMake
// cache variables QUILLPANE_CLOUD_API_BASE_URL and QUILLPANE_CLOUD_WORKER_HOST, checked at
// configure time) and are empty by default: such a build has no cloud, and every cloud
// request fails at once with notConfiguredMessage.

#include <QUrl>

#include <optional>
#include <string_view>

namespace quillpane {

class CloudEndpoints
{
public:
    static constexpr std::string_view notConfiguredMessage = "Cloud service not configured";

    // The HTTPS base of every cloud API endpoint (its path is "/api/v1"); absent in a build
    // without a cloud.
    static std::optional<QUrl> apiBaseURL();

    // `base` with `relativePath` ("action-tokens", "/workspaces/x/cards") appended as path
    // segments.
    static QUrl endpointURL(const QUrl &base, std::string_view relativePath);
};

} // namespace quillpane
