// The built program started in a temporary home holding a few hundred push cards: the time
// from launch until GET /health answers, then the resident memory with only the tray up
// (after one push to every card) and again once the main window was shown, each with the
// private dirty memory and the proportional set size (PSS) beside it. A program file just
// written (a fresh build) counts as dirty until the system has written it back: sync it first.
// Usage: bench_startup [cards] [runs] [program] (default: the program of this build)
#include "model/Json.h"
#include "model/records/CardConfig.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace quillpane;

namespace {

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

std::string request(quint16 port, const std::string &method, const std::string &path, const std::string &body,
                    int connectTimeoutMs = 1000)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(connectTimeoutMs))
        return {};
    const std::string head = method + " " + path +
        " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nContent-Type: application/json\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    socket.write(QByteArray::fromStdString(head + body));
    QByteArray answer;
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired() && socket.state() == QAbstractSocket::ConnectedState) {
        socket.waitForReadyRead(20);
        answer += socket.readAll();
    }
    return (answer + socket.readAll()).toStdString();
}

struct Resident
{
    double total = 0; // MiB
    double anonymous = 0; // of which the program's own heap and stacks; the rest is mapped files
    double privateDirty = 0; // written pages no other process shares
    double proportional = 0; // PSS: shared pages divided among the processes that map them
};

// The value in KiB after `name` on one of the lines, in MiB.
double fieldMiB(const QByteArray &text, const QByteArray &name)
{
    for (const QByteArray &line : text.split('\n')) {
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

Resident residentMiB(qint64 pid)
{
    Resident resident;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        const QByteArray text = status.readAll();
        resident.total = fieldMiB(text, "VmRSS:");
        resident.anonymous = fieldMiB(text, "RssAnon:");
    }
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (rollup.open(QIODevice::ReadOnly)) {
        const QByteArray text = rollup.readAll();
        resident.privateDirty = fieldMiB(text, "Private_Dirty:");
        resident.proportional = fieldMiB(text, "Pss:");
    }
    return resident;
}

void printResident(const char *when, const Resident &resident)
{
    std::printf("resident memory %s: %.1f MiB (%.1f anonymous), private dirty %.1f MiB, PSS %.1f MiB\n", when,
                resident.total, resident.anonymous, resident.privateDirty, resident.proportional);
}

// Lets the program settle, then its resident memory.
Resident settledResidentMiB(QProcess &process)
{
    process.waitForFinished(1500);
    return residentMiB(process.processId());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int cards = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const QString program =
        argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral(QUILLPANE_BINARY_DIR) + "/bin/quillpane";
    if (!QFileInfo(program).isExecutable()) {
        std::fprintf(stderr, "program not built: %s\n", qPrintable(program));
        return 1;
    }

    std::vector<double> startups;
    Resident trayRss, shownRss;
    for (int run = 0; run < runs; ++run) {
        QTemporaryDir home;
        const quint16 port = freePort();
        const QString configDir = home.path() + "/.config/quillpane";
        QDir().mkpath(configDir);
        Json list = Json::array();
        for (int i = 0; i < cards; ++i) {
            CardConfig config;
            config.id = Uuid::random();
            config.name = "Card " + std::to_string(i);
            config.source = CardSource::push("bench-" + std::to_string(i));
            list.push_back(toJson(config));
        }
        {
            QFile seed(configDir + "/defaults.json");
            seed.open(QIODevice::WriteOnly);
            seed.write(QByteArray::fromStdString(json::dump(
                Json { { "localPushServerEnabled", true }, { "localPushHttpPort", port }, { "cardConfigs", list } })));
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME" })
            env.remove(name);
        env.insert("HOME", home.path());
        env.insert("XDG_RUNTIME_DIR", home.path() + "/run");
        if (!env.contains("QT_QPA_PLATFORM"))
            env.insert("QT_QPA_PLATFORM", "offscreen");

        QProcess process;
        process.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        process.start(program, {});
        process.waitForStarted();
        bool up = false;
        while (!up && clock.elapsed() < 20000) {
            up = request(port, "GET", "/health", "", 50).rfind("HTTP/1.1 200 ", 0) == 0;
            if (!up)
                QThread::usleep(500);
        }
        const double startupMs = clock.nsecsElapsed() / 1e6;
        if (!up) {
            std::fprintf(stderr, "run %d: /health never answered\n", run);
            process.kill();
            process.waitForFinished();
            return 1;
        }
        startups.push_back(startupMs);

        if (run == runs - 1) {
            for (int i = 0; i < cards; ++i) {
                request(port, "POST", "/push/bench-" + std::to_string(i),
                        R"({"items":[{"title":"CPU","type":"number","value":)" + std::to_string(i % 100) +
                            R"(},{"title":"Note","type":"text","value":"value )" + std::to_string(i) + R"("}]})");
            }
            trayRss = settledResidentMiB(process);
            // A plain second launch shows the main window.
            QProcess second;
            second.setProcessEnvironment(env);
            second.start(program, {});
            second.waitForFinished(10000);
            shownRss = settledResidentMiB(process);
        }
        process.terminate();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished();
        }
    }

    std::sort(startups.begin(), startups.end());
    std::printf("start-up with %d push cards until GET /health answers (%d runs): median %.1f ms, min %.1f ms, "
                "max %.1f ms\n",
                cards, runs, startups[startups.size() / 2], startups.front(), startups.back());
    printResident("with only the tray up", trayRss);
    printResident("after the main window was shown", shownRss);
    return 0;
}
