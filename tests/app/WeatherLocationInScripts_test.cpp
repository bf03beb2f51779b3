// The program's object graph in a temporary home: a script card's script sees the stored
// weather location, and a change of the setting reaches its next run.
#include "app/AppServices.h"
#include "engine/CardManager.h"
#include "engine/SettingsManager.h"
#include "fakes/TempHome.h"
#include "model/Json.h"
#include "model/records/CardConfig.h"
#include "support/EventLoop.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace quillpane;

namespace {

// The card's text once a run has recorded it; empty while there is none.
std::string shownText(AppServices &services, const Uuid &id)
{
    // The text is empty while the card is missing, loading or never updated, so the wait below
    // keeps polling until a run has finished. A non-simple result gives a marker text, which ends
    // the wait and then fails the check.
    const CardState *state = services.cards().state(id);
    if (!state || state->isLoading || !state->lastUpdated)
        return {};
    const auto *simple = state->result.asSimple();
    return simple ? simple->text : "(not a simple result)";
}

} // namespace

TEST(WeatherLocationInScripts, ScriptsSeeTheStoredSettingAndItsChanges)
{
    TempHome home;
    const QString script = home.path() + "/weather.sh";
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The script prints "unset" only when the variable is not set at all, so an empty location is
    // still told apart.
    file.write("#!/bin/sh\necho \"${QUILLPANE_WEATHER_LOCATION-unset}\"\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    CardConfig card;
    card.id = Uuid::random();
    card.name = "Weather";
    card.source = CardSource::pull(PullMode::script);
    card.scriptPath = script.toStdString();
    Json stored = Json::object();
    stored["weatherLocation"] = "Oslo, NO";
    stored["cardConfigs"] = toJson(std::vector<CardConfig> { card });
    stored["defaultCardsV2Installed"] = true;
    const QString config = home.path() + "/.config/quillpane";
    ASSERT_TRUE(QDir().mkpath(config));
    QFile defaults(config + "/defaults.json");
    ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
    // The defaults file is written before AppServices exists, so the services load this card and
    // location from the temporary home.
    defaults.write(QByteArray::fromStdString(stored.dump()));
    defaults.close();

    // Building the services is enough to run the script card: the first result arrives without any
    // explicit run.
    AppServices services;
    ASSERT_TRUE(test::waitUntil([&] { return !shownText(services, card.id).empty(); }));
    EXPECT_EQ(shownText(services, card.id), "Oslo, NO");

    services.settings().setWeatherLocation("Bergen");
    bool ran = false;
    // The changed setting reaches the environment of this next run without the services being
    // rebuilt.
    services.cards().runScript(services.cards().state(card.id)->config, [&] { ran = true; });
    ASSERT_TRUE(test::waitUntil([&] { return ran; }));
    EXPECT_EQ(shownText(services, card.id), "Bergen");
    services.prepareForQuit();
}
