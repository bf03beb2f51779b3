/*
 * Fakes the realtime connection chain. The factory from FakeRealtimeClients makes and keeps a
 * client per call, each client makes a channel per name, and each channel hands out its single
 * change stream. connect and subscribe only store their callbacks until answerConnect or
 * answerSubscribe runs them, so the test decides when each step completes.
 */
#pragma once

// A realtime client that does nothing by itself: the test answers each connect and subscribe
// when it chooses, and reads what was asked of it.

#include "cloud/realtime/RealtimeChangeStream.h"
#include "cloud/realtime/RealtimeChannel.h"
#include "cloud/realtime/RealtimeClient.h"

#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillpane {

class FakeRealtimeChannel : public RealtimeChannel
{
public:
    explicit FakeRealtimeChannel(std::string name)
        : m_name(std::move(name))
    {
    }

    std::string name() const override { return m_name; }
    // Every call records the schema and table but returns the same shared stream.
    std::shared_ptr<RealtimeChangeStream> postgresChanges(const std::string &schema, const std::string &table) override
    {
        subscriptions.emplace_back(schema, table);
        return stream;
    }
    void subscribe(SubscribeDone done) override { pendingSubscribe = std::move(done); }
    // The stream finishes at once, while done runs on a later turn of the event loop.
    void unsubscribe(std::function<void()> done) override
    {
        ++unsubscribes;
        stream->finish();
        QTimer::singleShot(0, [done = std::move(done)] { done(); });
    }

    // Answers the subscribe: nullopt for a join the server accepted.
    void answerSubscribe(std::optional<std::string> error = std::nullopt)
    {
        // Taking the callback out first makes a second answer a no-op and lets the callback store
        // a new one.
        auto done = std::exchange(pendingSubscribe, nullptr);
        if (done)
            done(std::move(error));
    }

    std::shared_ptr<RealtimeChangeStream> stream = std::make_shared<RealtimeChangeStream>();
    std::vector<std::pair<std::string, std::string>> subscriptions;
    SubscribeDone pendingSubscribe;
    int unsubscribes = 0;

private:
    std::string m_name;
};

class FakeRealtimeClient : public RealtimeClient
{
public:
    FakeRealtimeClient(QUrl url, Options options)
        : socketURL(std::move(url))
        , options(std::move(options))
    {
    }

    void connect(std::function<void()> done) override { pendingConnect = std::move(done); }
    std::shared_ptr<RealtimeChannel> channel(const std::string &name) override
    {
        channels.push_back(std::make_shared<FakeRealtimeChannel>(name));
        return channels.back();
    }
    void disconnect() override { ++disconnects; }
    // Reports connected until the first disconnect, and never again after it.
    bool isConnected() const override { return disconnects == 0; }

    void answerConnect()
    {
        auto done = std::exchange(pendingConnect, nullptr);
        if (done)
            done();
    }

    QUrl socketURL;
    Options options;
    std::function<void()> pendingConnect;
    std::vector<std::shared_ptr<FakeRealtimeChannel>> channels;
    int disconnects = 0;
};

// Makes fake clients and keeps every one it made.
struct FakeRealtimeClients
{
    std::vector<std::shared_ptr<FakeRealtimeClient>> made;

    RealtimeClient::Factory factory()
    {
        // The lambda captures this, so the FakeRealtimeClients must outlive every use of the
        // factory.
        return [this](const QUrl &url, RealtimeClient::Options options) {
            made.push_back(std::make_shared<FakeRealtimeClient>(url, std::move(options)));
            return made.back();
        };
    }
};

} // namespace quillpane
