/*
 * Tests the plain functions behind the card sheet's sections, without widgets. They cover push
 * endpoint rows, the example command and server note, the file-watch line-limit menu, script
 * picking, auth help and notes, optional text fields, and the JSONPath test button and tester
 * arguments. Most tests run a table through one function and compare whole results. The script
 * test also changes a temporary file's owner-execute permission and follows the answer.
 */
#include "ui/config/SheetFieldModels.h"

#include "model/records/RefreshInterval.h"
#include "ui/config/CardEditorState.h"
#include "ui/config/FormHelpers.h"

#include <QTemporaryDir>

#include <QFile>

#include <gtest/gtest.h>

using namespace quillpane;

TEST(PushEndpointsModelTest, RowsAndCommandByteForByte)
{
    // The port, socket path, push folder and identifier go straight into the four rows. The HTTP
    // and file rows append the identifier, and the WebSocket row does not.
    const std::vector<PushEndpointRowModel> rows =
        pushEndpointRows(9876, "/run/user/1000/quillpane.sock", "/home/u/.quillpane/push", "claude-code");
    const std::vector<PushEndpointRowModel> expected {
        { "HTTP", "globe", "http://localhost:9876/push/claude-code" },
        { "WebSocket", "bolt.horizontal", "ws://localhost:9876/ws" },
        { "Socket", "terminal", "/run/user/1000/quillpane.sock" },
        { "File", "doc", "/home/u/.quillpane/push/claude-code.json" },
    };
    EXPECT_EQ(rows, expected);

    // Compared byte for byte: three lines joined by backslash continuations, ending in a fixed
    // JSON body with the number 42.
    EXPECT_EQ(examplePushCommand(9876, "claude-code"),
              "curl -X POST http://localhost:9876/push/claude-code \\\n"
              "  -H \"Content-Type: application/json\" \\\n"
              "  -d '{\"items\":[{\"title\":\"Value\",\"type\":\"number\",\"value\":42}]}'");
}

TEST(PushEndpointsModelTest, TheNoteSaysWhatDoesNotListenAndWhereToTurnItOn)
{
    // Every sentence of the note ends with this same pointer to where the switch lives, so the
    // expected notes are built from it.
    const std::string where = " in Settings \u2192 General \u2192 Local Push Server.";
    const std::string serverOff = "The local push server is off: nothing receives pushes at these addresses. Turn on "
                                  "\u201cEnable Local Push Server\u201d" + where;
    // Each case gives the master switch, the HTTP, socket and file transports, and an optional
    // HTTP problem. The expected note is empty only when everything listens.
    const struct
    {
        bool server, http, socket, file;
        const char *problem; // the HTTP server's, or none
        std::string note;
    } cases[] = {
        { true, true, true, true, nullptr, "" },
        // Off as a whole, whatever its transports say.
        { false, true, true, true, nullptr, serverOff },
        { false, false, false, false, "Port 9876 is in use", serverOff },
        { true, false, true, true, nullptr, "HTTP & WebSocket is off: its address receives nothing. Turn it on" + where },
        { true, true, false, false, nullptr,
          "Unix Socket and File Watcher are off: their addresses receive nothing. Turn them on" + where },
        { true, false, false, false, nullptr,
          "HTTP & WebSocket, Unix Socket and File Watcher are off: their addresses receive nothing. Turn them on" +
              where },
        { true, true, true, true, "Port 9876 is in use",
          "The HTTP server is not listening: Port 9876 is in use. Choose another port" + where },
        { true, true, true, false, "Port 80 cannot be used: Permission denied",
          "File Watcher is off: its address receives nothing. Turn it on" + where +
              "\nThe HTTP server is not listening: Port 80 cannot be used: Permission denied. Choose another port" +
              where },
        // A port problem of a switched-off HTTP server is not its address's fault.
        { true, false, true, true, "Port 9876 is in use",
          "HTTP & WebSocket is off: its address receives nothing. Turn it on" + where },
    };
    // One off transport reads "is off … its address … Turn it on", while two or more are joined
    // with "and" and take the plural. With a transport off and an HTTP problem together, the off
    // sentence comes first and the problem follows after a newline. httpProblem starts absent and
    // is set only for rows that name one.
    for (const auto &c : cases) {
        PushServerSwitches switches { c.server, c.http, c.socket, c.file, std::nullopt };
        if (c.problem)
            switches.httpProblem = c.problem;
        EXPECT_EQ(pushEndpointsServerNote(switches), c.note);
    }
}

TEST(PushEndpointsModelTest, AnIdentifierOutsideTheCleanSetIsSingleQuoted)
{
    // a-1 stays bare, while My_Card with its capitals and underscore gets the whole URL
    // single-quoted. An embedded single quote becomes '\'' (close, escaped quote, reopen), so the
    // shell reads it literally.
    const std::pair<const char *, const char *> cases[] = {
        { "a-1", "curl -X POST http://localhost:80/push/a-1 \\" },
        { "My_Card", "curl -X POST 'http://localhost:80/push/My_Card' \\" },
        { "'$(x)", "curl -X POST 'http://localhost:80/push/'\\''$(x)' \\" },
        { "a b;rm", "curl -X POST 'http://localhost:80/push/a b;rm' \\" },
    };
    for (const auto &[identifier, firstLine] : cases) {
        const std::string command = examplePushCommand(80, identifier);
        EXPECT_EQ(command.substr(0, command.find('\n')), firstLine) << identifier;
    }
}

TEST(FileWatchModelTest, LineLimitMenuAndCaption)
{
    std::vector<std::int64_t> values;
    for (const LineLimitEntry &entry : lineLimitEntries())
        values.push_back(entry.value);
    EXPECT_EQ(values, (std::vector<std::int64_t> { 0, 1, 2, 3, 5, 10, 20, 50, 100 }));

    // Absent means the whole file and shows as menu value 0. A stored limit that is not a menu
    // entry, such as 7, still shows as itself with its own caption. A limit of 1 takes the
    // singular "line".
    const struct
    {
        std::optional<std::int64_t> stored;
        std::int64_t menu;
        const char *caption;
    } cases[] = {
        { std::nullopt, 0, "Display entire file" },
        { 1, 1, "Display first 1 line" },
        { 20, 20, "Display first 20 lines" },
        { 7, 7, "Display first 7 lines" }, // outside the menu: kept and captioned
    };
    for (const auto &c : cases) {
        EXPECT_EQ(lineLimitMenuValue(c.stored), c.menu);
        EXPECT_EQ(lineLimitCaption(c.stored), c.caption);
    }
    // Going back, menu value 0 stores no limit, and any other value is stored as it is.
    EXPECT_EQ(lineLimitFromMenu(0), std::nullopt);
    EXPECT_EQ(lineLimitFromMenu(50), 50);
}

TEST(ScriptModelTest, NameAndIntervalFromThePickedFile)
{
    // Each case picks a path into a state whose name starts as nameBefore and whose interval
    // starts at twelve hours. That starting interval is what a path without an interval leaves
    // behind.
    const struct
    {
        const char *path;
        const char *nameBefore;
        const char *name;
        RefreshInterval interval;
    } cases[] = {
        { "/s/cpu.30s.py", "", "Cpu", RefreshInterval::thirtySeconds },
        { "/s/weather.sh", "", "Weather", RefreshInterval::twelveHours }, // no interval: kept
        { "/s/backup.2h.sh", "", "Backup", RefreshInterval::oneHour }, // a tie keeps the shorter
        { "/s/disk.45m.sh", "", "Disk", RefreshInterval::thirtyMinutes },
        { "/s/mail.10m.rb", "", "Mail", RefreshInterval::fiveMinutes },
        { "/s/cpu.5m", "", "Cpu", RefreshInterval::twelveHours }, // two parts carry no interval
        { "/s/cpu.1m.py", "Mine", "Mine", RefreshInterval::oneMinute }, // a filled name is kept
        { "/s/WEATHER.sh", "", "Weather", RefreshInterval::twelveHours },
        { "/s/my-script.sh", "", "My-script", RefreshInterval::twelveHours },
        { "/s/a.b.c.sh", "", "A.b.c", RefreshInterval::twelveHours },
        { "/s/noext", "", "Noext", RefreshInterval::twelveHours },
    };
    // An interval between menu entries goes to the nearest one, and an exact tie goes to the
    // shorter. 2h is one hour from both one and three hours and becomes one hour. 45m ties between
    // thirty and sixty minutes and becomes thirty, and 10m becomes five minutes. A two-part name
    // such as cpu.5m carries no interval.
    for (const auto &c : cases) {
        CardEditorState state;
        state.name = c.nameBefore;
        state.scriptRefreshInterval = RefreshInterval::twelveHours;
        applyPickedScript(state, c.path);
        EXPECT_EQ(state.scriptPath, c.path);
        // The name is the part before the interval or extension, with each word capitalised and
        // the rest lower-cased. So WEATHER gives Weather, my-script gives My-script and a.b.c.sh
        // gives A.b.c. A name already filled is left alone.
        EXPECT_EQ(state.name, c.name) << c.path;
        EXPECT_EQ(state.scriptRefreshInterval, c.interval) << c.path;
    }
    // Words split on spaces without collapsing them, so the double space survives, and the
    // accented first letter is upper-cased too.
    EXPECT_EQ(capitalizedWords("hello WORLD  élan"), "Hello World  Élan");
}

TEST(ScriptModelTest, ExecutableNoteFollowsThePermission)
{
    // The same file flips from not executable to executable between checks, so the answer comes
    // from the owner-execute bit rather than from the file's content or name.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.sh"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\necho 1\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_FALSE(isExecutableScript(path.toStdString()));
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(isExecutableScript(path.toStdString()));
    EXPECT_FALSE(isExecutableScript(dir.path().toStdString())); // a folder is no script
    EXPECT_FALSE(isExecutableScript("~/run.sh")); // no "~" expansion
    EXPECT_FALSE(isExecutableScript(""));
}

TEST(AuthModelTest, ActionHelpTextAndSegments)
{
    // The default state gets the inherit wording. File-watch and script sources get the other
    // line, and so does the push category while the source is the remote API.
    CardEditorState state;
    EXPECT_EQ(actionAuthHelpText(state), "Actions inherit card auth by default. Set custom auth to override.");
    for (const PullSourceType source : { PullSourceType::fileWatch, PullSourceType::script }) {
        state.pullSource = source;
        EXPECT_EQ(actionAuthHelpText(state), "Auth applied to action HTTP requests.");
    }
    state.pullSource = PullSourceType::remoteAPI;
    state.selectedCategory = CardCategory::push;
    EXPECT_EQ(actionAuthHelpText(state), "Auth applied to action HTTP requests.");

    // The index is a position in the list passed in: bearer is third among action types, OAuth2 is
    // absent from them and gives -1, and OAuth2 is fourth among all types.
    EXPECT_EQ(authSegmentIndex(AuthType::bearer, actionAuthTypes()), 2);
    EXPECT_EQ(authSegmentIndex(AuthType::oauth2, actionAuthTypes()), -1);
    EXPECT_EQ(authSegmentIndex(AuthType::oauth2, allAuthTypes()), 3);

    // Worker notes exist only when some worker host is known, and then they name it. The keyring
    // note exists only when no keyring is available.
    EXPECT_EQ(requestAuthWorkerNote({}), std::nullopt);
    EXPECT_EQ(actionAuthWorkerNote({}), std::nullopt);
    EXPECT_NE(requestAuthWorkerNote({ "worker.example.net" })->find("worker.example.net"), std::string::npos);
    EXPECT_NE(actionAuthWorkerNote({ "worker.example.net" })->find("worker.example.net"), std::string::npos);
    EXPECT_EQ(noKeyringNote(true), std::nullopt);
    EXPECT_EQ(noKeyringNote(false), "No keyring is available: this secret lasts until Quillpane quits");
}

TEST(AuthModelTest, TokenURLWarnings)
{
    const std::pair<const char *, std::optional<std::string>> cases[] = {
        { "", std::nullopt },
        { "https://auth.example.com/oauth/token", std::nullopt },
        { "http://localhost:8080/oauth/token", std::nullopt },
        { "http://127.0.0.1/token", std::nullopt },
        { "http://auth.example.com/oauth/token",
          "Token URL must use HTTPS for remote connections. Plain HTTP is only allowed for localhost." },
        { "not a url", "Enter a valid Token URL." },
    };
    for (const auto &[text, message] : cases)
        EXPECT_EQ(urlValidationMessage(text, "Token URL"), message) << text;
}

TEST(OptionalTextTest, EmptyIsAbsentAndEverythingElseIsKeptAsTyped)
{
    // Only the empty string counts as absent, and a lone space is kept, so nothing trims.
    // fieldText maps both absent and empty back to an empty field.
    EXPECT_EQ(optionalFieldText(""), std::nullopt);
    EXPECT_EQ(optionalFieldText(" "), " ");
    EXPECT_EQ(optionalFieldText("Red"), "Red");
    EXPECT_EQ(fieldText(std::nullopt), "");
    EXPECT_EQ(fieldText(std::string("")), "");
    EXPECT_EQ(fieldText(std::string("bolt")), "bolt");
}

TEST(ExtractionModelTest, TestButtonAndReasons)
{
    const std::string https = "JSONPath testing requires an HTTPS URL or localhost";
    // Without a path, the path reason wins even when the URL would also disable testing. Both
    // flags are true only with a path and testing not disabled, and the HTTPS reason text is
    // carried whenever a path exists.
    const struct
    {
        const char *path;
        bool disabled;
        TestButtonModel model;
    } cases[] = {
        { "", false, { false, false, "Enter a JSONPath first" } },
        { "", true, { false, false, "Enter a JSONPath first" } },
        { "$.a", true, { false, false, https } },
        { "$.a", false, { true, true, https } },
    };
    for (const auto &c : cases)
        EXPECT_EQ(testButtonModel(c.path, c.disabled, https), c.model) << c.path << c.disabled;

    EXPECT_EQ(testDisabledReason(""), "Enter an API endpoint first");
    EXPECT_EQ(testDisabledReason("http://example.com"), https);

    // Two calls give two distinct ids, and each extraction starts with empty path and title, no
    // icon, no menu bar and no rules.
    const JSONPathExtraction a = newExtraction(), b = newExtraction();
    EXPECT_NE(a.id, b.id);
    EXPECT_TRUE(a.path.empty() && a.title.empty() && !a.icon && !a.menuBar && a.displayRules.empty());
}

TEST(ExtractionModelTest, TesterArguments)
{
    CardEditorState state;
    state.url = "https://api.example.com/data";
    state.authType = AuthType::oauth2;
    state.oauth2TokenURL = "https://auth.example.com/oauth/token";
    state.oauth2ClientId = "client";
    state.oauth2ClientSecret = "dummy-secret";
    state.headers = { { Uuid::random(), "X-A", "1" } };
    JSONPathExtraction extraction = newExtraction();
    extraction.path = "$.v";
    state.jsonPathExtractions = { extraction };

    // A card being added gets no id; empty scopes and audience are absent.
    JSONPathTestArguments args = jsonPathTestArguments(state, std::nullopt, extraction.id);
    EXPECT_EQ(args.oauth2CardId, std::nullopt);
    ASSERT_TRUE(args.oauth2Config);
    EXPECT_EQ(args.oauth2Config->tokenURL, state.oauth2TokenURL);
    EXPECT_EQ(args.oauth2Config->scopes, std::nullopt);
    EXPECT_EQ(args.oauth2Config->audience, std::nullopt);
    EXPECT_EQ(args.jsonPath, "$.v");
    EXPECT_EQ(args.headers, state.headers);

    const Uuid card = Uuid::random();
    state.oauth2Scopes = "read";
    args = jsonPathTestArguments(state, card, extraction.id);
    EXPECT_EQ(args.oauth2CardId, card);
    EXPECT_EQ(args.oauth2Config->scopes, "read");

    // Other types pass no OAuth2 configuration, and credentials as they stand.
    state.authType = AuthType::basic;
    state.basicUsername = "u";
    args = jsonPathTestArguments(state, card, Uuid::random());
    EXPECT_EQ(args.oauth2Config, std::nullopt);
    EXPECT_EQ(args.basicUsername, "u");
    EXPECT_EQ(args.jsonPath, ""); // a gone id reads as an empty path
}
