/*
 * Exercises the Gemini CLI hook installer against a temporary home. The installer writes a
 * settings.json entry under each of five hook events, plus a bash script that forwards the event
 * on stdin to the local push server. Tests seed settings with writeText and build a fresh
 * installer over the fixture's card manager and push server. They then check the status, the
 * settings JSON, the script text and mode, and the push card created. Later tests run the
 * installed script as a real process and watch what reaches a listening server.
 */
#include "agents/GeminiHookInstaller.h"
#include "agents/HookInstallerFixture.h"
#include "fakes/FixtureHTTPServer.h"

#include <QProcess>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace quillpane;

namespace {

using Status = GeminiHookInstaller::InstallStatus;

// The events the installer is expected to register under. BeforeTool is absent, so a seeded
// BeforeTool list must come through untouched.
const std::vector<std::string> kEvents { "SessionStart", "SessionEnd", "Notification", "AfterTool", "AfterAgent" };

// Outcome of one script run; exitCode stays -1 unless the process exited normally.
struct ScriptRun
{
    int exitCode = -1;
    std::string out;
};

class GeminiHooks : public HookInstallerFixture
{
protected:
    // Builds a new installer over the fixture's manager and push server; tests that seed files
    // build it afterwards.
    std::unique_ptr<GeminiHookInstaller> installer()
    {
        return std::make_unique<GeminiHookInstaller>(GeminiHookInstaller::Services { *manager, *pushServer });
    }
    QString settingsPath() const { return homePath(".gemini/settings.json"); }
    QString scriptPath() const { return homePath(".gemini/quillpane-hook.sh"); }
    Json settings() const { return readJson(settingsPath()); }
    void seed(const std::string &text, mode_t mode = 0600) { writeText(settingsPath(), text, mode); }

    // The single entry the installer is expected to add under each event: a hooks list holding one
    // command hook that runs the script by its full path, with a 5000 timeout and no matcher.
    Json ownEntry() const
    {
        Json hook = Json::object();
        hook["name"] = "quillpane-hook";
        hook["type"] = "command";
        hook["command"] = scriptPath().toStdString();
        hook["timeout"] = 5000;
        return Json { { "hooks", Json::array({ hook }) } };
    }

    // The exact script text for a port. It has no final newline, so the echo line's own newline
    // makes the run output "{}\n". curl's output and errors go to /dev/null, so only the echo
    // reaches stdout.
    static std::string expectedScript(std::uint16_t onPort)
    {
        return "#!/bin/bash\n"
               "# Quillpane hook for Gemini CLI \xE2\x80\x94 reads JSON from stdin and POSTs to local push server\n"
               "INPUT=$(cat)\n"
               "printf '%s' \"$INPUT\" | curl -s -X POST \"http://127.0.0.1:"
            + std::to_string(onPort)
            + "/hook/gemini-cli\"   -H \"Content-Type: application/json\"   --data-binary @- > /dev/null 2>&1\n"
              "echo '{}'";
    }

    // Runs the installed script as the agent does: executed by path, the event on stdin.
    ScriptRun runScript(const QByteArray &event)
    {
        QProcess process;
        process.setProgram(scriptPath());
        process.start();
        process.write(event);
        process.closeWriteChannel();
        // Waits up to 20 seconds for the script to finish, so a hang fails this expectation
        // instead of blocking the run.
        EXPECT_TRUE(test::waitUntil([&] { return process.state() == QProcess::NotRunning; }, std::chrono::seconds(20)));
        // exitCode is read only on a normal exit; a crash or kill maps to -1.
        return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                 process.readAllStandardOutput().toStdString() };
    }
};

} // namespace

TEST_F(GeminiHooks, InstallIntoAnEmptyHome)
{
    auto hooks = installer();
    EXPECT_EQ(hooks->status(), Status::notInstalled());
    // Reading the status creates nothing: no .gemini folder exists before install.
    EXPECT_FALSE(QFileInfo::exists(homePath(".gemini")));

    hooks->install();
    EXPECT_EQ(hooks->status(), Status::installed());
    Json expected = Json::object();
    for (const auto &event : kEvents)
        expected["hooks"][event] = Json::array({ ownEntry() });
    EXPECT_EQ(canonical(settings()), canonical(expected));
    EXPECT_EQ(readText(scriptPath()), expectedScript(port));
    // The script must be executable, since runScript starts it by path.
    EXPECT_EQ(modeOf(scriptPath()), 0755u);
    EXPECT_EQ(pushCards("gemini-cli"), 1);
    // Install adds exactly one push card for gemini-cli, appended last and named Gemini CLI.
    EXPECT_EQ(manager->cardConfigs().back().name, "Gemini CLI");
}

TEST_F(GeminiHooks, ForeignEntriesStayFirstAndReinstallKeepsOneOwnEntry)
{
    seed(R"({"hooks":{"AfterTool":[{"matcher":"write_file","hooks":[{"name":"fmt","type":"command","command":"a"}]},
        {"hooks":[{"name":"b","command":"b"}]}],"BeforeTool":[{"hooks":[]}]},"theme":"x"})");
    auto hooks = installer();
    hooks->install();
    // Installing twice must not add a second own entry.
    hooks->install();
    const Json s = settings();
    EXPECT_EQ(s["theme"], "x");
    EXPECT_EQ(canonical(s["hooks"]["BeforeTool"]), canonical(Json::parse(R"([{"hooks":[]}])")));
    const Json &after = s["hooks"]["AfterTool"];
    // Two foreign entries plus one own entry make 3, with the foreign ones kept in their seeded
    // order ahead of it.
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0]["matcher"], "write_file");
    EXPECT_EQ(after[1]["hooks"][0]["name"], "b");
    for (const auto &event : kEvents) {
        EXPECT_EQ(canonical(s["hooks"][event].back()), canonical(ownEntry())) << event;
        EXPECT_FALSE(s["hooks"][event].back().contains("matcher"));
    }
    // The second install does not add another card either.
    EXPECT_EQ(pushCards("gemini-cli"), 1);
}

TEST_F(GeminiHooks, EntriesNamedOrRunningTheHookCountAsOwn)
{
    struct Case
    {
        const char *entry;
        bool own;
    } cases[] = {
        { R"({"hooks":[{"name":"quillpane-hook","command":"other"}]})", true },
        { R"({"hooks":[{"name":"x","command":"/opt/quillpane-hook.sh --v"}]})", true },
        { R"({"name":"quillpane-hook"})", true },
        { R"({"command":"~/quillpane-hook.sh"})", true },
        { R"({"hooks":[{"name":"quillpane-hook-2"}]})", false },
        { R"({"hooks":[{"name":"Quillpane-Hook"}]})", false },
        { R"({"hooks":[],"name":"quillpane-hook"})", false },
    };
    // Own means a hook named exactly quillpane-hook, or one whose command mentions
    // quillpane-hook.sh. The hook may sit in the entry's hooks list or, for an entry with no hooks
    // key, on the entry itself. A longer name, another case, or an empty hooks list beside the
    // name does not count.
    for (const auto &c : cases) {
        seed(R"({"hooks":{"Notification":[)" + std::string(c.entry) + "]}}");
        // Status reads installed only while the script exists; a stub is enough.
        writeText(scriptPath(), "#!/bin/sh\n", 0755);
        auto hooks = installer();
        EXPECT_EQ(hooks->status(), c.own ? Status::installed() : Status::notInstalled()) << c.entry;
        hooks->uninstall();
        // Removing the only entry drops the Notification key, so it reads as null; a foreign entry
        // keeps it in place.
        EXPECT_EQ(settings()["hooks"]["Notification"].is_null(), c.own) << c.entry;
        // uninstall removes the script in every case, whether or not an own entry was found.
        EXPECT_FALSE(QFileInfo::exists(scriptPath()));
    }
}

TEST_F(GeminiHooks, ValuesOfAnotherTypeUnderItsKeysAreKeptAndReported)
{
    // One value of the wrong type at the top of hooks and one under an event; each key is named in
    // dotted form in the error.
    for (const auto &[seeded, key] : std::vector<std::pair<std::string, std::string>> {
             { R"({"hooks":"str"})", "hooks" }, { R"({"hooks":{"AfterTool":{"a":1}}})", "hooks.AfterTool" } }) {
        SCOPED_TRACE(seeded);
        seed(seeded);
        auto hooks = installer();
        hooks->install();
        EXPECT_EQ(hooks->status(),
                  Status::error("\"" + key + "\" in " + settingsPath().toStdString()
                                + " holds a value of another type than expected; it was left unchanged"));
        // The file is left byte for byte as seeded, not reformatted.
        EXPECT_EQ(readText(settingsPath()), seeded);
        hooks->uninstall();
        EXPECT_EQ(canonical(settings()), canonical(Json::parse(seeded)));
    }
    // No card is added when install stops on such a value.
    EXPECT_EQ(pushCards("gemini-cli"), 0);
}

TEST_F(GeminiHooks, UninstallWithoutHooksStillRemovesTheScript)
{
    // hooks holds a string here too, yet after uninstall the status is notInstalled rather than an
    // error.
    const std::string text = R"({"hooks": "off", "theme": "x"})";
    seed(text, 0644);
    writeText(scriptPath(), "old", 0755);
    auto hooks = installer();
    hooks->uninstall();
    EXPECT_EQ(hooks->status(), Status::notInstalled());
    // The settings text, spacing included, is unchanged while the script is still removed.
    EXPECT_EQ(readText(settingsPath()), text);
    EXPECT_FALSE(QFileInfo::exists(scriptPath()));
}

TEST_F(GeminiHooks, AMissingScriptMeansNotInstalled)
{
    // Installs fully, then deletes only the script; the settings entries remain.
    installer()->install();
    QFile::remove(scriptPath());
    auto hooks = installer();
    // Entries without the script on disk read as notInstalled.
    EXPECT_EQ(hooks->status(), Status::notInstalled());
    hooks->install();
    EXPECT_EQ(hooks->status(), Status::installed());
    EXPECT_EQ(readText(scriptPath()), expectedScript(port));
}

TEST_F(GeminiHooks, AScriptLinkIsReplacedNotWrittenThrough)
{
    writeText(homePath("bin/tool.sh"), "#!/bin/sh\necho tool\n", 0700);
    QDir().mkpath(homePath(".gemini"));
    // The script path starts out as a symbolic link to another executable.
    ASSERT_TRUE(QFile::link(homePath("bin/tool.sh"), scriptPath()));
    installer()->install();
    EXPECT_EQ(readText(homePath("bin/tool.sh")), "#!/bin/sh\necho tool\n");
    EXPECT_EQ(modeOf(homePath("bin/tool.sh")), 0700u);
    // install replaced the link itself with a regular file; the link target kept its text and 0700
    // mode.
    EXPECT_FALSE(QFileInfo(scriptPath()).isSymLink());
    EXPECT_EQ(readText(scriptPath()), expectedScript(port));
}

TEST_F(GeminiHooks, UnreadableSettingsAreNeverWritten)
{
    // A top-level array, a trailing comma and a comment: none of them is settings the installer
    // will read.
    for (const char *text : { "[]", "{\"hooks\":{},}", "/* c */ {}" }) {
        seed(text);
        QFile::remove(scriptPath());
        auto hooks = installer();
        ASSERT_EQ(hooks->status().kind, Status::Case::error) << text;
        hooks->install();
        EXPECT_EQ(hooks->status().kind, Status::Case::error) << text;
        EXPECT_TRUE(QFileInfo::exists(scriptPath())) << "written before the settings are read";
        hooks->uninstall();
        EXPECT_EQ(hooks->status().kind, Status::Case::error) << text;
        EXPECT_TRUE(QFileInfo::exists(scriptPath())) << "kept while the settings cannot be read";
        EXPECT_EQ(readText(settingsPath()), text);
    }
    // After the loop the seed is the comment case, whose error text is not empty.
    EXPECT_EQ(installer()->status().errorText.empty(), false);
    seed("[]");
    // A top-level array reports this fixed message.
    EXPECT_EQ(installer()->status().errorText, "Invalid JSON in settings.json");
    // None of the failed installs adds a card.
    EXPECT_EQ(pushCards("gemini-cli"), 0);
}

TEST_F(GeminiHooks, APortChangeRewritesTheScriptWhileInstalled)
{
    auto hooks = installer();
    hooks->install();
    const std::uint16_t oldPort = port;
    // Setting the port alone changes nothing on disk.
    pushServer->setHttpPort(test::freePort());
    EXPECT_EQ(readText(scriptPath()), expectedScript(oldPort)) << "nothing happens before the restart";
    pushServer->restart();
    // After the restart the installer has rewritten the script for the new port; port is updated
    // to match.
    port = pushServer->httpPort();
    EXPECT_EQ(readText(scriptPath()), expectedScript(port));
    // The settings entry names only the script path, so the port change leaves it as it was.
    EXPECT_EQ(canonical(settings()["hooks"]["AfterAgent"]), canonical(Json::array({ ownEntry() })));

    hooks->uninstall();
    // Once uninstalled, a later port change does not bring the script back.
    changePort();
    EXPECT_FALSE(QFileInfo::exists(scriptPath()));
}

TEST_F(GeminiHooks, RealisticSettingsSurviveInstallAndUninstall)
{
    const std::string fixture = readText(QStringLiteral(QUILLPANE_TEST_DATA "/agents/gemini_settings.json"));
    const Json original = json::parse(fixture);
    struct Case
    {
        mode_t mode;
        bool linked;
    } cases[] = { { 0600, false }, { 0644, false }, { 0600, true } };
    // Each mode must survive install and uninstall. In the linked case settings.json is a link
    // into dotfiles and must stay a link.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.linked ? " linked" : ""));
        // Clears the folder so each case starts without settings or script.
        QDir(homePath(".gemini")).removeRecursively();
        QString file = settingsPath();
        if (c.linked) {
            file = homePath("dotfiles/gemini.json");
            QDir().mkpath(homePath(".gemini"));
            ASSERT_TRUE(QFile::link(file, settingsPath()));
        }
        // In the linked case this writes the link target, so the mode is set on the real file.
        writeText(file, fixture, c.mode);

        auto hooks = installer();
        hooks->install();
        ASSERT_EQ(hooks->status(), Status::installed());
        const Json installed = settings();
        for (const auto &[key, value] : original.items()) {
            if (key != "hooks") {
                // Every key outside hooks comes through install unchanged.
                EXPECT_EQ(canonical(installed[key]), canonical(value)) << key;
            }
        }
        EXPECT_EQ(canonical(installed["hooks"]["BeforeTool"]), canonical(original["hooks"]["BeforeTool"]));
        EXPECT_EQ(installed["hooks"]["AfterTool"].size(), 2u);

        hooks->uninstall();
        EXPECT_EQ(hooks->status(), Status::notInstalled());
        // uninstall restores the original JSON value exactly, number kinds included, as canonical
        // compares them.
        EXPECT_EQ(canonical(settings()), canonical(original));
        EXPECT_EQ(modeOf(file), c.mode);
        // Unlike the script link in AScriptLinkIsReplacedNotWrittenThrough, the settings link is
        // written through and kept.
        EXPECT_EQ(QFileInfo(settingsPath()).isSymLink(), c.linked);
    }
}

TEST_F(GeminiHooks, TheScriptForwardsALargeEventUnchanged)
{
    // A fixture server stands in for the push server. Only its port is handed on, so the installed
    // script posts there.
    FixtureHTTPServer listener;
    ASSERT_TRUE(listener.start());
    pushServer->setHttpPort(static_cast<std::uint16_t>(listener.serverPort()));
    installer()->install();

    // Over the kernel's 128 KiB limit for one argument, with what a shell or printf might
    // mangle: percent signs, backslashes, quotes, dollars, non-ASCII.
    QByteArray event = R"({"hook_event_name":"AfterTool","session_id":"big","tool_response":")";
    const QByteArray piece = R"(100% \\n \"q\" $(x) `y` ü→🚀 -- )";
    // Repeats the piece until the event passes 300 KiB.
    while (event.size() < 300 * 1024)
        event += piece;
    event += R"("})";
    const ScriptRun run = runScript(event);
    EXPECT_EQ(run.exitCode, 0);
    // curl's output is discarded, so stdout holds only the echoed braces.
    EXPECT_EQ(run.out, "{}\n");
    ASSERT_EQ(listener.requests.size(), 1);
    const FixtureRequest &request = listener.requests.front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path(), "/hook/gemini-cli");
    EXPECT_EQ(request.header("Content-Type").value_or(""), "application/json");
    // Size and bytes both match, so nothing was altered or cut on the way.
    EXPECT_EQ(request.body.size(), event.size());
    EXPECT_TRUE(request.body == event);
}

TEST_F(GeminiHooks, TheScriptAnswersEvenWithNoServer)
{
    installer()->install(); // the fixture's port: nothing listens there
    const ScriptRun run = runScript(R"({"hook_event_name":"SessionStart","session_id":"s"})");
    // The script's last command is echo, so a failed curl still leaves exit status 0 and the same
    // reply.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "{}\n");
}

TEST_F(GeminiHooks, TheScriptFeedsTheSessionCard)
{
    // Unlike the other tests, this one starts the push server so the script reaches it.
    pushServer->start();
    ASSERT_TRUE(pushServer->isRunning());
    installer()->install();
    const ScriptRun run = runScript(R"({"hook_event_name":"SessionStart","session_id":"g-1","cwd":"/home/me/gemini-e2e"})");
    EXPECT_EQ(run.out, "{}\n");
    // The event has reached the Gemini session store by the time the script finishes.
    ASSERT_TRUE(geminiStore.session("g-1"));
    const CardState *state = pushCardState("gemini-cli");
    ASSERT_TRUE(state);
    const std::string shown = json::dump(state->result.toJson());
    // The card's result JSON carries the session's folder name, taken from cwd.
    EXPECT_NE(shown.find("gemini-e2e"), std::string::npos) << shown;
}
