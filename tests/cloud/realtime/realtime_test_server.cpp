// The server side of the realtime peer check: the fake realtime server on a free loopback port.
// Before it announces the port, our own client joins the card channel there, receives one row
// change and exchanges one heartbeat; then the reference client gets its turn. Every frame the
// server receives is printed as "FRAME <connection> <json>", every handshake as
// "HANDSHAKE <connection> <path?query> <apikey header or ->". A join from the reference client
// is answered and followed by one injected row change. Runs until SIGTERM or SIGINT.
#include "fakes/FakeRealtimeServer.h"
#include "platform/QtTimerScheduler.h"
#include "cloud/realtime/RealtimeChangeStream.h"
#include "cloud/realtime/RealtimeChannel.h"
#include "cloud/realtime/WebSocketRealtimeClient.h"
#include "platform/linux/UnixSignalWatcher.h"

#include <QCoreApplication>
#include <QTimer>

#include <csignal>
#include <cstdio>

using namespace quillpane;
using namespace std::chrono_literals;

namespace {

const std::string kTopic = "realtime:card_data_changes";

void print(const std::string &line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

Json sampleRecord()
{
    return json::parse(R"({"card_id": "8A1F2B3C-0000-4000-8000-000000000001", "workspace_id": "ws-1",
                           "payload": {"value": 42}})");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    FakeRealtimeServer server;
    if (!server.start()) {
        std::fprintf(stderr, "the fake realtime server did not start\n");
        return 1;
    }
    std::size_t handshakesPrinted = 0;
    server.onFrame = [&](const FakeRealtimeServer::Frame &frame) {
        for (; handshakesPrinted < server.handshakes.size(); ++handshakesPrinted) {
            const auto &handshake = server.handshakes[handshakesPrinted];
            print("HANDSHAKE " + std::to_string(handshakesPrinted) + " " +
                  handshake.url.path(QUrl::FullyEncoded).toStdString() + "?" +
                  handshake.url.query(QUrl::FullyEncoded).toStdString() + " " +
                  handshake.header("apikey").value_or("-").toStdString());
        }
        print("FRAME " + std::to_string(frame.connection) + " " + json::dump(frame.frame));
        if (frame.connection > 0 && frame.event() == "phx_join")
            QTimer::singleShot(100ms, &server, [&] { server.injectChange(kTopic, "UPDATE", sampleRecord()); });
    };

    QtTimerScheduler scheduler;
    RealtimeClient::Options options;
    options.apiKey = "anon-key";
    options.accessToken = [] { return std::string("user-token"); };
    // Short, so one heartbeat goes out within the test; the frame is the same at any interval.
    options.heartbeatInterval = 300ms;
    auto client = std::make_shared<WebSocketRealtimeClient>(server.socketURL(), options, scheduler);
    auto channel = client->channel("card_data_changes");
    auto stream = channel->postgresChanges("public", "card_data");
    bool ready = false;
    int failures = 0;
    channel->subscribe([&](std::optional<std::string> error) {
        if (error) {
            std::fprintf(stderr, "our client failed to subscribe: %s\n", error->c_str());
            ++failures;
            return;
        }
        server.injectChange(kTopic, "UPDATE", sampleRecord());
        stream->next([&](std::optional<RealtimeChangeEvent> event) {
            if (!event || event->record != sampleRecord()) {
                std::fprintf(stderr, "our client did not get the injected change\n");
                ++failures;
            }
            ready = true;
        });
    });
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &app, [&] {
        if (failures) {
            QCoreApplication::exit(1);
            return;
        }
        const bool heartbeatAnswered = !server.framesWithEvent("heartbeat").empty();
        if (!ready || !heartbeatAnswered)
            return;
        check.stop();
        client->disconnect();
        print("PORT " + std::to_string(server.port()));
    });
    check.start(50);
    QTimer::singleShot(10s, &app, [&] {
        if (check.isActive()) {
            std::fprintf(stderr, "our client did not finish its exchange in time\n");
            QCoreApplication::exit(1);
        }
    });

    UnixSignalWatcher signalWatcher({ SIGTERM, SIGINT });
    QObject::connect(&signalWatcher, &UnixSignalWatcher::signalReceived, &app, [](int) { QCoreApplication::quit(); });
    return QCoreApplication::exec();
}
