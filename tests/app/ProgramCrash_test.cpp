// Runs the built program in a temporary home, creates a card over MCP, pushes to it and kills
// the program with SIGKILL mid-stream: the card's definition was on disk when the answer came,
// every stored file still parses, and the restarted program keeps the card.
#include "support/ProgramHome.h"
#include "model/Json.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace quillpane;

namespace {

// The stored definition of the push card `identifier`; null when there is none.
Json pushCard(const Json &configs, const std::string &identifier)
{
    for (const Json &config : configs) {
        if (config.contains("source") && config["source"].contains("push") &&
            config["source"]["push"]["identifier"] == identifier)
            return config;
    }
    return nullptr;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// One request on its own connection; the whole answer, or empty when none came.
std::string request(quint16 port, const std::string &method, const std::string &path, const std::string &body)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(10000))
        return {};
    const std::string head = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nConnection: close\r\n\r\n";
    socket.write(QByteArray::fromStdString(head + body));
    QByteArray answer;
    // Generous: once thousands of pushes wait for the main thread, the server holds the next
    // push's answer until it catches up, and a loaded machine makes that take seconds.
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && socket.state() == QAbstractSocket::ConnectedState) {
        socket.waitForReadyRead(100);
        answer += socket.readAll();
    }
    answer += socket.readAll();
    return answer.toStdString();
}

struct Program
{
    QProcess process;

    bool start(const QProcessEnvironment &env, quint16 port)
    {
        process.setProcessEnvironment(env);
        process.start(test::programPath(), {});
        if (!process.waitForStarted())
            return false;
        QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired()) {
            if (request(port, "GET", "/health", "").rfind("HTTP/1.1 200 ", 0) == 0)
                return true;
            process.waitForFinished(50);
        }
        return false;
    }
};

} // namespace

TEST(ProgramCrashTest, KillDuringPushesKeepsCardsAndEveryFileParses)
{
    if (!QFileInfo(test::programPath()).isExecutable())
        GTEST_SKIP() << "program not built";

    QTemporaryDir home;
    const QProcessEnvironment env = test::programEnvironment(home.path());
    const QString configDir = home.path() + "/.config/quillpane";
    const QString defaultsPath = configDir + "/defaults.json";
    const QString groupPath = configDir + "/group.com.quillpane.json";
    const QString cachePath = home.path() + "/.local/share/Quillpane/state_cache.json";
    const quint16 port = freePort();
    ASSERT_TRUE(QDir().mkpath(configDir));
    {
        QFile seed(defaultsPath);
        ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
        seed.write(QByteArray::fromStdString(
            json::dump(Json { { "localPushServerEnabled", true }, { "localPushHttpPort", port } })));
    }

    const std::string cardsOnDisk = [&] {
        Program program;
        EXPECT_TRUE(program.start(env, port));
        const std::string answer = request(
            port, "POST", "/mcp",
            R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"create_card",)"
            R"("arguments":{"name":"Builds","identifier":"builds"}}})");
        EXPECT_EQ(answer.rfind("HTTP/1.1 200 ", 0), 0u) << answer;
        // Read before anything else happens: the answer came after the definition was stored.
        EXPECT_FALSE(pushCard(json::parse(readFile(defaultsPath).toStdString())["cardConfigs"], "builds").is_null());
        // A change of the card's configuration likewise.
        const std::string changed = request(
            port, "POST", "/mcp",
            R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"upsert_card",)"
            R"("arguments":{"identifier":"builds","name":"Nightly builds","defaultMenuBar":true}}})");
        EXPECT_EQ(changed.rfind("HTTP/1.1 200 ", 0), 0u) << changed;
        const Json stored = pushCard(json::parse(readFile(defaultsPath).toStdString())["cardConfigs"], "builds");
        EXPECT_EQ(stored["name"], "Nightly builds") << stored.dump();
        EXPECT_EQ(stored["defaultMenuBar"], true);

        // Pushes until the writers have put the card into the cache and the snapshot, then a
        // kill right after an answer, while they are still writing.
        const std::string id = stored["id"];
        const auto written = [&] {
            const std::optional<Json> cache = json::tryParse(readFile(cachePath).toStdString());
            const std::optional<Json> group = json::tryParse(readFile(groupPath).toStdString());
            if (!cache || !group || !cache->is_object() || !cache->contains(id) || !group->is_object())
                return false;
            for (const Json &card : group->value("widgetCardData", Json::array()))
                if (card.value("id", Json()) == id && card.contains("value"))
                    return true;
            return false;
        };
        QDeadlineTimer pushing(60000);
        int n = 0;
        bool both = false;
        while (!both && !pushing.hasExpired()) {
            const std::string pushed =
                request(port, "POST", "/push/builds", R"({"title":"Run","value":)" + std::to_string(++n) + "}");
            EXPECT_EQ(pushed.rfind("HTTP/1.1 200 ", 0), 0u) << pushed;
            both = written();
        }
        EXPECT_TRUE(both) << "the cache and the snapshot never held the card";
        for (int more = 0; more < 20; ++more)
            request(port, "POST", "/push/builds", R"({"title":"Run","value":)" + std::to_string(++n) + "}");
        program.process.kill();
        program.process.waitForFinished(5000);
        return stored.dump();
    }();

    // Whatever the kill interrupted, each file is whole and the pushed values of all but the
    // last second reached the cache and the snapshot.
    for (const QString &path : { defaultsPath, groupPath, cachePath }) {
        SCOPED_TRACE(path.toStdString());
        const std::optional<Json> parsed = json::tryParse(readFile(path).toStdString());
        ASSERT_TRUE(parsed.has_value());
        EXPECT_TRUE(parsed->is_object());
    }
    const std::string id = json::parse(cardsOnDisk)["id"];
    const Json cache = json::parse(readFile(cachePath).toStdString());
    EXPECT_TRUE(cache.contains(id)) << cache.dump();
    const Json group = json::parse(readFile(groupPath).toStdString());
    bool inSnapshot = false;
    for (const Json &card : group["widgetCardData"])
        inSnapshot = inSnapshot || (card["id"] == id && card["name"] == "Nightly builds" && card.contains("value"));
    EXPECT_TRUE(inSnapshot) << group.dump();

    Program again;
    ASSERT_TRUE(again.start(env, port));
    const std::string listed = request(port, "GET", "/cards", "");
    EXPECT_NE(listed.find("builds"), std::string::npos) << listed;
    EXPECT_EQ(pushCard(json::parse(readFile(defaultsPath).toStdString())["cardConfigs"], "builds").dump(), cardsOnDisk);
    again.process.terminate();
    EXPECT_TRUE(again.process.waitForFinished(10000));
}
