/*
 * Tests the check that decides whether a URL belongs to a cloud worker host, the endpoint values
 * built into this build, and how endpoint paths join onto an API base. The worker check runs as a
 * named table of cases. The table shows what is accepted: the exact host in any letter case,
 * https, the default port written or not, no user name or password, and any query or fragment. A
 * subdomain, a longer host ending in the right name, another scheme or port, a relative URL or an
 * unparsable host are all rejected.
 */
#include "cloud/CloudEndpoints.h"
#include "cloud/CloudWorkerURL.h"

#include <gtest/gtest.h>

using namespace quillpane;

namespace {

// One table row; its name becomes the test's name suffix through the lambda at the end of the
// instantiation, so each name must be unique and made only of letters and digits.
struct WorkerCase
{
    const char *name;
    const char *url;
    bool expected;
};

class WorkerURLTest : public ::testing::TestWithParam<WorkerCase>
{
};

TEST_P(WorkerURLTest, Table)
{
    // The host set is passed in, so the table does not depend on which hosts this build was
    // configured with.
    const std::set<std::string> hosts { "workers.example.test" };
    EXPECT_EQ(isCloudWorkerURL(QUrl(QString::fromUtf8(GetParam().url)), hosts), GetParam().expected);
}

// Trace of "suffixTrick": the host is "workers.example.test.evil.test", which is not equal to the
// one listed host, so the check rejects it even though it begins with that host.
INSTANTIATE_TEST_SUITE_P(
    CloudEndpoints, WorkerURLTest,
    ::testing::Values(WorkerCase { "plain", "https://workers.example.test/cards/1", true },
                      WorkerCase { "capitalsAndPort443", "HTTPS://WORKERS.Example.TEST:443/x", true },
                      WorkerCase { "queryAndFragmentIgnored", "https://workers.example.test/?a=b#c", true },
                      WorkerCase { "http", "http://workers.example.test/", false },
                      WorkerCase { "port8443", "https://workers.example.test:8443/", false },
                      WorkerCase { "userName", "https://me@workers.example.test/", false },
                      WorkerCase { "password", "https://:pw@workers.example.test/", false },
                      WorkerCase { "noHost", "https:///cards", false },
                      WorkerCase { "relative", "/cards/1", false },
                      WorkerCase { "otherHost", "https://example.test/", false },
                      WorkerCase { "subdomain", "https://eu.workers.example.test/", false },
                      WorkerCase { "suffixTrick", "https://workers.example.test.evil.test/", false },
                      WorkerCase { "notAURL", "https://work ers.example.test/", false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CloudEndpointsTest, TheBuildsValuesAreWellFormed)
{
    // Empty by default; a configured build has one lower-case host and an https /api/v1 base.
    EXPECT_LE(cloudWorkerHosts().size(), 1u);
    for (const std::string &host : cloudWorkerHosts())
        EXPECT_EQ(QString::fromStdString(host), QString::fromStdString(host).toLower());
    // The base URL is optional, so its scheme and path are checked only when the build defines
    // one.
    if (const std::optional<QUrl> base = CloudEndpoints::apiBaseURL()) {
        EXPECT_EQ(base->scheme(), "https");
        EXPECT_EQ(base->path(), "/api/v1");
    }
    // With no hosts configured, the one-argument overload rejects even the URL the table accepts
    // with an explicit host set.
    if (cloudWorkerHosts().empty()) {
        EXPECT_FALSE(isCloudWorkerURL(QUrl("https://workers.example.test/")));
    }
}

TEST(CloudEndpointsTest, EndpointsLieBelowTheBase)
{
    // A base with no trailing slash and a name with no leading slash still join with exactly one
    // slash.
    const QUrl base("https://api.example.test/api/v1");
    EXPECT_EQ(CloudEndpoints::endpointURL(base, "action-tokens").toString(),
              "https://api.example.test/api/v1/action-tokens");
    // A trailing slash on the base, a leading slash on the name and a non-default port all give
    // one separating slash, and the port is kept.
    EXPECT_EQ(CloudEndpoints::endpointURL(QUrl("https://api.example.test:8443/api/v1/"), "/workspaces/w1/cards")
                  .toString(),
              "https://api.example.test:8443/api/v1/workspaces/w1/cards");
}

} // namespace
