/*
 * Tests that ClaudeHookInstaller adds its HTTP hook entry under each event in kEvents, plus a
 * "quillpane" MCP server member, to .claude/settings.json, keeps every other member where it was,
 * and removes only its own members on uninstall. The ClaudeHooks fixture builds installers over
 * the fixture's manager and push server. It also supplies the settings path, a reader, a seeder
 * and the exact entries expected for a port. Each test seeds the file, calls status(), install(),
 * uninstall() or updateMCPServerURL(), and compares canonical JSON or raw bytes, so a refused
 * write shows as unchanged text.
 */
#include "agents/ClaudeHookInstaller.h"
#include "agents/HookInstallerFixture.h"

#include <QProcess>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace quillpane;

namespace {

using Status = ClaudeHookInstaller::InstallStatus;

// Every event here must end up with the own entry last in its array; tests loop over this list to
// check each one.
const std::vector<std::string> kEvents { "SessionStart", "SessionEnd", "Notification",
                                         "Stop",         "PostToolUse", "PermissionRequest" };

class ClaudeHooks : public HookInstallerFixture
{
protected:
    // Tests call this per case after seeding, so each case starts with a new installer over the
    // file as it is now.
    std::unique_ptr<ClaudeHookInstaller> installer()
    {
        return std::make_unique<ClaudeHookInstaller>(ClaudeHookInstaller::Services { *manager, *pushServer });
    }
    QString settingsPath() const { return homePath(".claude/settings.json"); }
    Json settings() const { return readJson(settingsPath()); }
    // The default 0600 is the mode install itself gives a new file (see InstallIntoAnEmptyHome).
    void seed(const std::string &text, mode_t mode = 0600) { writeText(settingsPath(), text, mode); }

    Json ownEntry(std::uint16_t onPort) const
    {
        return Json::parse(R"({"hooks":[{"timeout":5,"type":"http","url":"http://127.0.0.1:)"
                           + std::to_string(onPort) + R"(/hook/claude-code"}],"matcher":""})");
    }
    Json mcpEntry(std::uint16_t onPort) const
    {
        return Json::parse(R"({"type":"http","url":"http://localhost:)" + std::to_string(onPort) + R"(/mcp"})");
    }
};

} // namespace

TEST_F(ClaudeHooks, InstallIntoAnEmptyHomeCreatesOnlyItsOwnMembers)
{
    auto hooks = installer();
    // Neither constructing nor checking may create the .claude folder when nothing is installed.
    EXPECT_EQ(hooks->status(), Status::notInstalled());
    EXPECT_FALSE(QFileInfo::exists(homePath(".claude")));
    EXPECT_EQ(hooks->settingsPath(), settingsPath());

    hooks->install();
    EXPECT_EQ(hooks->status(), Status::installed());
    Json expected = Json::object();
    for (const auto &event : kEvents)
        expected["hooks"][event] = Json::array({ ownEntry(port) });
    expected["mcpServers"]["quillpane"] = mcpEntry(port);
    EXPECT_EQ(canonical(settings()), canonical(expected));
    EXPECT_EQ(modeOf(settingsPath()), 0600u) << "a new file may hold the user's tokens later";
    // Install also adds exactly one push card for the claude-code source.
    EXPECT_EQ(pushCards("claude-code"), 1);

    const CardConfig &card = manager->cardConfigs().back();
    EXPECT_EQ(card.name, "Claude Code");
    EXPECT_EQ(card.refreshInterval, 60);
    EXPECT_EQ(card.remoteCardId, "claude-code");
    EXPECT_TRUE(card.cloudSyncEnabled);
    EXPECT_EQ(card.url, "");
}

// The two foreign Stop entries must keep positions 0 and 1. The second install must find and
// replace its own entry rather than append another, so Stop has exactly 3 entries.
TEST_F(ClaudeHooks, ForeignEntriesStayFirstAndReinstallKeepsOneOwnEntry)
{
    seed(R"({"theme":"dark","hooks":{"Stop":[{"matcher":"a","hooks":[{"type":"command","command":"one"}]},
        {"matcher":"b","hooks":[{"type":"command","command":"two"}]}],"PreToolUse":[{"matcher":"Bash","hooks":[]}]},
        "mcpServers":{"other":{"command":"x","args":["-y"]}}})");
    auto hooks = installer();
    hooks->install();
    hooks->install();
    const Json s = settings();
    EXPECT_EQ(s["theme"], "dark");
    EXPECT_EQ(s["mcpServers"]["other"]["args"], Json::array({ "-y" }));
    // PreToolUse is not in kEvents, so it stays as seeded, empty hooks array included.
    EXPECT_EQ(canonical(s["hooks"]["PreToolUse"]), canonical(Json::parse(R"([{"matcher":"Bash","hooks":[]}])")));
    const Json &stop = s["hooks"]["Stop"];
    ASSERT_EQ(stop.size(), 3u);
    EXPECT_EQ(stop[0]["hooks"][0]["command"], "one");
    EXPECT_EQ(stop[1]["hooks"][0]["command"], "two");
    EXPECT_EQ(canonical(stop[2]), canonical(ownEntry(port)));
    for (const auto &event : kEvents)
        EXPECT_EQ(canonical(s["hooks"][event].back()), canonical(ownEntry(port))) << event;
    // The repeated install adds no second card.
    EXPECT_EQ(pushCards("claude-code"), 1);
}

// Each case puts a value of the wrong kind at a path install needs. Install and uninstall must
// both leave the bytes alone, and the status names the dotted path. In the third case both Stop
// and SessionStart are wrong, and SessionStart, first in kEvents, is the one reported.
TEST_F(ClaudeHooks, ValuesOfAnotherTypeUnderItsKeysAreKeptAndReported)
{
    struct Case
    {
        const char *seeded;
        const char *key;
    };
    const Case cases[] = {
        { R"({"hooks":"str"})", "hooks" },
        { R"({"hooks":["x"]})", "hooks" },
        { R"({"hooks":{"Stop":"x","SessionStart":{"a":1}}})", "hooks.SessionStart" },
        { R"({"hooks":{"SessionEnd":[1,2]}})", "hooks.SessionEnd" },
        { R"({"hooks":{"Notification":null}})", "hooks.Notification" },
        { R"({"mcpServers":[1]})", "mcpServers" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.seeded);
        seed(c.seeded);
        auto hooks = installer();
        hooks->install();
        EXPECT_EQ(hooks->status(),
                  Status::error("\"" + std::string(c.key) + "\" in " + settingsPath().toStdString()
                                + " holds a value of another type than expected; it was left unchanged"));
        // Raw text comparison proves nothing was rewritten, not even reformatted.
        EXPECT_EQ(readText(settingsPath()), c.seeded);
        hooks->uninstall();
        EXPECT_EQ(canonical(settings()), canonical(Json::parse(c.seeded)));
    }
    // A refused install adds no card.
    EXPECT_EQ(pushCards("claude-code"), 0);
}

// Install then uninstall must give back the seeded content: install's members go, and so does any
// container left empty. The "{}" case shows that the hooks and mcpServers objects install created
// are removed too.
TEST_F(ClaudeHooks, UninstallRemovesWhatBecomesEmpty)
{
    struct Case
    {
        const char *seeded;
        const char *after;
    } cases[] = {
        { "{}", "{}" },
        { R"({"hooks":{"Stop":[{"hooks":[{"command":"mine"}]}]},"mcpServers":{"other":{"url":"u"}}})",
          R"({"hooks":{"Stop":[{"hooks":[{"command":"mine"}]}]},"mcpServers":{"other":{"url":"u"}}})" },
        // Install refused to replace the MCP member of another kind: it is still there.
        { R"({"hooks":{"PreToolUse":[]},"mcpServers":7})", R"({"hooks":{"PreToolUse":[]},"mcpServers":7})" },
    };
    for (const auto &c : cases) {
        seed(c.seeded);
        auto hooks = installer();
        hooks->install();
        hooks->uninstall();
        EXPECT_EQ(hooks->status(), Status::notInstalled()) << c.seeded;
        EXPECT_EQ(canonical(settings()), canonical(Json::parse(c.after))) << c.seeded;
    }
    // Counted across all three cases: uninstall leaves the card, and later installs find it and
    // add none.
    EXPECT_EQ(pushCards("claude-code"), 1) << "the session card stays";
}

// Only an object under "quillpane" can be the entry install wrote: anything else is the
// user's, and uninstall leaves the whole file as it is.
TEST_F(ClaudeHooks, UninstallKeepsAnMCPEntryOfAnotherTypeAndReportsIt)
{
    auto hooks = installer();
    // Each round installs afresh and then swaps the "quillpane" member for a non-object. Uninstall
    // must then refuse the whole file, hooks included.
    for (const char *value : { R"("mine")", "[1]", "null", "7" }) {
        SCOPED_TRACE(value);
        hooks->install();
        Json seeded = settings();
        seeded["mcpServers"]["quillpane"] = Json::parse(value);
        // Seeding with dump() lets the byte comparison below use the same text.
        seed(seeded.dump());
        hooks->uninstall();
        EXPECT_EQ(hooks->status(),
                  Status::error("\"mcpServers.quillpane\" in " + settingsPath().toStdString()
                                + " holds a value of another type than expected; it was left unchanged"));
        EXPECT_EQ(readText(settingsPath()), seeded.dump());
    }
}

TEST_F(ClaudeHooks, UninstallWithoutHooksWritesNothing)
{
    // The extra spaces would vanish on any rewrite. hooks is an array, so nothing counts as
    // installed and the "quillpane" member alone is left as it is.
    const std::string text = R"({ "mcpServers" : { "quillpane" : { "url" : "kept" } }, "hooks": [] })";
    seed(text, 0640);
    auto hooks = installer();
    hooks->uninstall();
    EXPECT_EQ(hooks->status(), Status::notInstalled());
    EXPECT_EQ(readText(settingsPath()), text);
}

// An entry is own when the case-sensitive text "/hook/claude-code" appears in a command or url.
// Inside its hooks array both fields are looked at. Without such an array, a text command is
// checked in place of the url.
TEST_F(ClaudeHooks, EntriesNamingTheRouteCountAsOwn)
{
    struct Case
    {
        const char *entry;
        bool own;
    } cases[] = {
        { R"({"hooks":[{"type":"command","command":"curl -d @- http://127.0.0.1:1/hook/claude-code"}]})", true },
        { R"({"hooks":[{"type":"http","url":"http://localhost:9/hook/claude-code?x"}]})", true },
        { R"({"hooks":[{"url":"other","command":"/hook/claude-code"}]})", true },
        { R"({"command":"/hook/claude-code"})", true },
        { R"({"url":"http://127.0.0.1:9/hook/claude-code"})", true },
        // A text command is the one looked at.
        { R"({"command":"other","url":"/hook/claude-code"})", false },
        // With a hooks array, the entry's own members are not looked at.
        { R"({"hooks":[],"url":"/hook/claude-code"})", false },
        { R"({"hooks":[{"url":"/hook/Claude-Code"}]})", false },
        { R"({"hooks":[{"url":"/hook/gemini-cli"}]})", false },
    };
    for (const auto &c : cases) {
        // The "quillpane" member is an empty object, so the status turns on the PostToolUse entry
        // alone.
        seed(R"({"mcpServers":{"quillpane":{}},"hooks":{"PostToolUse":[)" + std::string(c.entry) + "]}}");
        auto hooks = installer();
        EXPECT_EQ(hooks->status(), c.own ? Status::installed() : Status::notInstalled()) << c.entry;
        hooks->uninstall();
        const Json left = settings()["hooks"]["PostToolUse"];
        // Removing an own entry empties PostToolUse, whose key then goes, so the lookup gives
        // null. A foreign entry keeps the array.
        EXPECT_EQ(left.is_null(), c.own) << c.entry;
    }
}

TEST_F(ClaudeHooks, CheckAddsAMissingMCPEntryButNeverOverwritesServersOfAnotherType)
{
    // The text is left open so the next seed can close it with "}" and the later one can add a
    // member first.
    const std::string installed = R"({"hooks":{"Stop":[{"hooks":[{"url":"http://127.0.0.1:1/hook/claude-code"}]}]})";
    seed(installed + "}");
    auto hooks = installer();
    // Only the hook entry is present, and the status check itself writes the missing MCP member.
    EXPECT_EQ(hooks->status(), Status::installed());
    EXPECT_EQ(canonical(settings()["mcpServers"]), canonical(Json { { "quillpane", mcpEntry(port) } }));
    EXPECT_EQ(pushCards("claude-code"), 0) << "checking adds no card";

    // With mcpServers an array, the check reports it, and updateMCPServerURL must then leave the
    // bytes as they were.
    const std::string servers = installed + R"(,"mcpServers":[]})";
    seed(servers);
    auto again = installer();
    EXPECT_EQ(again->status().kind, Status::Case::error);
    EXPECT_NE(again->status().errorText.find("\"mcpServers\" in " + settingsPath().toStdString()), std::string::npos);
    again->updateMCPServerURL();
    EXPECT_EQ(readText(settingsPath()), servers);
}

// Each text fails to give a settings object: a top-level array, a comment, a trailing comma, empty
// input, invalid UTF-8. The first check's error must stay the status after every call, and the
// file is never written.
TEST_F(ClaudeHooks, UnreadableSettingsAreNeverWritten)
{
    const char *texts[] = {
        "[1,2]",
        "// comment\n{\"hooks\":{}}",
        R"({"hooks":{},})",
        "",
        "{\"a\":\"\xff\"}",
    };
    for (const char *text : texts) {
        seed(text);
        auto hooks = installer();
        const Status checked = hooks->status();
        ASSERT_EQ(checked.kind, Status::Case::error) << text;
        if (std::string(text) == "[1,2]") {
            // This text parses, but its top level is not an object, and it is still reported as
            // invalid JSON.
            EXPECT_EQ(checked.errorText, "Invalid JSON in settings.json");
        }
        hooks->updateMCPServerURL();
        hooks->install();
        EXPECT_EQ(hooks->status(), checked) << text;
        hooks->uninstall();
        EXPECT_EQ(hooks->status(), checked) << text;
        EXPECT_EQ(readText(settingsPath()), text);
    }
    EXPECT_EQ(pushCards("claude-code"), 0);
}

TEST_F(ClaudeHooks, SettingsThatAreNoRegularFileFailWithoutBlocking)
{
    QDir().mkpath(homePath(".claude"));
    // Opening a FIFO for reading waits for a writer, so any plain open here would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(settingsPath()).constData(), 0600), 0);
    auto hooks = installer(); // would block for ever on opening a FIFO
    EXPECT_EQ(hooks->status().kind, Status::Case::error);
    hooks->install();
    EXPECT_EQ(hooks->status().kind, Status::Case::error);
    // Install must not replace the FIFO with a regular file.
    EXPECT_FALSE(QFileInfo(settingsPath()).isFile());
}

TEST_F(ClaudeHooks, AnExistingSessionCardIsNotAddedTwice)
{
    // The existing push card has another name, but its claude-code source is enough for install to
    // add none.
    add(*manager, makeCard("My sessions", CardSource::push("claude-code")));
    auto hooks = installer();
    hooks->install();
    EXPECT_EQ(pushCards("claude-code"), 1);
    EXPECT_EQ(manager->cardConfigs().size(), 1u);
}

TEST_F(ClaudeHooks, PortChanges)
{
    auto hooks = installer();
    hooks->install();
    const std::uint16_t oldPort = port;

    // The settings' own step: only the MCP entry follows.
    pushServer->setHttpPort(port = test::freePort());
    hooks->updateMCPServerURL();
    EXPECT_EQ(canonical(settings()["mcpServers"]["quillpane"]), canonical(mcpEntry(port)));
    EXPECT_EQ(canonical(settings()["hooks"]["Stop"][0]), canonical(ownEntry(oldPort)));

    // Restarted on the new port: the hooks follow too.
    pushServer->restart();
    ASSERT_TRUE(pushServer->isRunning());
    for (const auto &event : kEvents)
        EXPECT_EQ(canonical(settings()["hooks"][event]), canonical(Json::array({ ownEntry(port) }))) << event;

    // changePort moves both the MCP url and the hooks to the new port in one step.
    changePort();
    EXPECT_EQ(canonical(settings()["mcpServers"]["quillpane"]), canonical(mcpEntry(port)));
    EXPECT_EQ(canonical(settings()["hooks"]["SessionEnd"][0]), canonical(ownEntry(port)));

    // Not installed: a port change writes nothing.
    hooks->uninstall();
    const std::string before = readText(settingsPath());
    changePort();
    hooks->updateMCPServerURL();
    EXPECT_EQ(readText(settingsPath()), before);
}

// Four cases: two modes on a plain file, and two through a relative symlink into a dotfiles
// folder. After install and uninstall, the content must equal the fixture. The real file keeps its
// mode, and the link stays a link to the same target, so writes go through the link rather than
// replacing it.
TEST_F(ClaudeHooks, RealisticSettingsSurviveInstallAndUninstall)
{
    const std::string fixture = readText(QStringLiteral(QUILLPANE_TEST_DATA "/agents/claude_settings.json"));
    const Json original = json::parse(fixture);
    struct Case
    {
        mode_t mode;
        bool linked;
    } cases[] = { { 0600, false }, { 0644, false }, { 0600, true }, { 0640, true } };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.linked ? " linked" : ""));
        QDir(homePath(".claude")).removeRecursively();
        QString file = settingsPath();
        if (c.linked) {
            file = homePath("dotfiles/claude/settings.json");
            QDir().mkpath(homePath(".claude"));
            // The relative target resolves from the .claude folder, where the link lives.
            ASSERT_TRUE(QFile::link("../dotfiles/claude/settings.json", settingsPath()));
        }
        writeText(file, fixture, c.mode);

        auto hooks = installer();
        EXPECT_EQ(hooks->status(), Status::notInstalled());
        hooks->install();
        ASSERT_EQ(hooks->status(), Status::installed());
        const Json installed = settings();
        for (const auto &[key, value] : original.items()) {
            if (key != "hooks" && key != "mcpServers") {
                EXPECT_EQ(canonical(installed[key]), canonical(value)) << key;
            }
        }
        EXPECT_EQ(canonical(installed["mcpServers"]["filesystem"]), canonical(original["mcpServers"]["filesystem"]));
        // The own entry is added to PostToolUse, and the array then holds 3 entries.
        EXPECT_EQ(installed["hooks"]["PostToolUse"].size(), 3u);
        EXPECT_EQ(canonical(installed["hooks"]["PreToolUse"]), canonical(original["hooks"]["PreToolUse"]));

        hooks->uninstall();
        EXPECT_EQ(hooks->status(), Status::notInstalled());
        EXPECT_EQ(canonical(settings()), canonical(original));
        EXPECT_EQ(modeOf(file), c.mode);
        EXPECT_EQ(QFileInfo(settingsPath()).isSymLink(), c.linked);
        if (c.linked) {
            EXPECT_EQ(QFileInfo(settingsPath()).symLinkTarget(), QFileInfo(file).absoluteFilePath());
        }
    }
}

TEST_F(ClaudeHooks, CurlToTheWrittenHookURLPutsTheSessionOnTheCard)
{
    pushServer->start();
    ASSERT_TRUE(pushServer->isRunning());
    auto hooks = installer();
    hooks->install();
    // The URL comes from the file just written, so the test covers what the installer wrote, not
    // ownEntry.
    const std::string url = settings()["hooks"]["SessionStart"].back()["hooks"][0]["url"];

    QProcess curl;
    curl.setProgram("curl");
    curl.setArguments({ "-sS", "--max-time", "10", "-X", "POST", "-H", "Content-Type: application/json",
                        "--data-binary", "@-", QString::fromStdString(url) });
    curl.start();
    curl.write(R"({"hook_event_name":"SessionStart","session_id":"e2e-1","cwd":"/home/me/quill-e2e",)"
               R"("source":"startup","model":"opus","transcript_path":"/tmp/t.jsonl"})");
    // Closing standard input ends the body, so curl can send the request.
    curl.closeWriteChannel();
    // The 15 s wait is longer than curl's own 10 s limit, so a timed-out curl still exits and
    // reports its error.
    ASSERT_TRUE(test::waitUntil([&] { return curl.state() == QProcess::NotRunning; }, std::chrono::seconds(15)));
    EXPECT_EQ(curl.exitCode(), 0) << curl.readAllStandardError().toStdString();

    ASSERT_TRUE(claudeStore.session("e2e-1"));
    const CardState *state = pushCardState("claude-code");
    ASSERT_TRUE(state);
    const std::string shown = json::dump(state->result.toJson());
    // The card's result must show the folder name taken from the posted cwd.
    EXPECT_NE(shown.find("quill-e2e"), std::string::npos) << shown;
}
