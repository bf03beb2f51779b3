/*
 * Checks the Help, CLI and About tabs of the settings window, whose texts are fixed apart from the
 * server's port or the build's DeploymentLinks. Each test builds a view around a fake clipboard
 * and a fake URL opener, clicks its rows and compares what the fakes received with the model
 * functions the views draw from: helpCommandGroups, cliCommands, cliTabTexts, aboutLinkRows and
 * openableURL. Several tests also lay the view out at 700 by 480, save a picture as a test
 * artefact and require test::cutTexts to report no clipped text.
 */
#include "ui/settings/ReferenceTabs.h"

#include "fakes/FakeClipboard.h"
#include "fakes/FakeUrlOpener.h"

#include "support/Artefacts.h"
#include "support/CutTexts.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace quillpane {
namespace {

// Rows are matched to examples by walking the groups in order with one running index, so the view
// must list its eleven rows group by group in the model's order.
TEST(StaticTabsTest, EveryCommandCopiesByteForByte)
{
    FakeClipboard clipboard;
    HelpSettingsView help(clipboard, 9876);
    const QList<CLIExampleRow *> rows = help.exampleRows();
    ASSERT_EQ(rows.size(), 11);
    std::size_t index = 0;
    for (const CommandGroup &group : helpCommandGroups(9876))
        for (const CommandExample &example : group.examples) {
            CLIExampleRow *row = rows[qsizetype(index++)];
            // The clipboard is reset to a marker first, so a click that copied nothing would still
            // fail the next check.
            clipboard.content = "before";
            row->copyButton()->click();
            EXPECT_EQ(clipboard.content, example.command);
            EXPECT_EQ(row->commandBox()->text().toStdString(), example.command);
        }
    // Eleven clicks give eleven clears: each copy clears the fake clipboard once before writing.
    EXPECT_EQ(clipboard.clears, 11);
    // The two commands whose JSON body sits in double quotes keep one backslash per inner quote.
    EXPECT_EQ(helpCommandGroups(9876)[2].examples[1].command,
              "curl -X POST http://localhost:9876/push/backup -H \"Content-Type: application/json\" -d "
              "\"{\\\"value\\\": \\\"$(date +%H:%M)\\\", \\\"title\\\": \\\"Last Backup\\\"}\"");
    EXPECT_EQ(helpCommandGroups(9876)[2].examples[2].command,
              "curl -X POST http://localhost:9876/push/commits -H \"Content-Type: application/json\" -d "
              "\"{\\\"value\\\": $(git rev-list --count HEAD), \\\"title\\\": \\\"Commits\\\", \\\"type\\\": "
              "\\\"number\\\"}\"");

    QStringList fields;
    for (SchemaFieldRow *row : help.schemaRows())
        fields << row->field();
    // The schema table must list its eight fields in exactly this order.
    EXPECT_EQ(fields, (QStringList { "value", "title", "type", "format", "color", "icon", "menuBar", "level" }));
    help.resize(700, 480);
    help.show();
    QApplication::processEvents();
    help.grab().save(test::artefact("settings-help.png"));
    // At the settings window's size every text of the page shows whole (the page scrolls down).
    EXPECT_EQ(test::cutTexts(help), QStringList());
    // The front row is the "value" field, the first in the list above.
    SchemaFieldRow *schema = help.schemaRows().front();
    schema->grab().save(test::artefact("settings-help-schema-row.png"));
}

TEST(StaticTabsTest, HelpExamplesAddressTheServersPort)
{
    FakeClipboard clipboard;
    HelpSettingsView help(clipboard, 8123);
    // The same checks run before and after setPort, so the view must rewrite its endpoint line and
    // every command in place, not only when it is built.
    const auto expectPort = [&help](const std::string &port) {
        EXPECT_EQ(help.endpointLine()->text().toStdString(), "POST http://localhost:" + port + "/push/{card-name}");
        const QList<CLIExampleRow *> rows = help.exampleRows();
        ASSERT_EQ(rows.size(), 11);
        for (CLIExampleRow *row : rows) {
            SCOPED_TRACE(row->command());
            // SCOPED_TRACE prints the failing row's command with any failed expectation.
            EXPECT_NE(row->command().find("http://localhost:" + port + "/push/"), std::string::npos);
            EXPECT_EQ(row->commandBox()->text().toStdString(), row->command());
        }
    };
    expectPort("8123");
    help.setPort(40000);
    expectPort("40000");
    // The first example wraps its JSON in single quotes, so its inner double quotes carry no
    // backslash, unlike the two commands checked above.
    help.exampleRows().front()->copyButton()->click();
    EXPECT_EQ(clipboard.content, "curl -X POST http://localhost:40000/push/my-card -H \"Content-Type: application/json\" "
                                 "-d '{\"value\": 42, \"title\": \"CPU\", \"type\": \"number\"}'");
}

TEST(StaticTabsTest, CliInstallRowOnlyWithAnHttpsScript)
{
    FakeClipboard clipboard;
    FakeUrlOpener opener;
    // Every case yields two rows. Only the first row's command depends on the script address; the
    // last row is the version check.
    const struct
    {
        const char *script;
        int rows;
    } cases[] = { { "", 2 }, { "http://example.org/i.sh", 2 }, { "https://example.org/i.sh", 2 } };
    for (const auto &c : cases) {
        DeploymentLinks links;
        links.cliInstallScript = QString::fromLatin1(c.script);
        links.cliDocs = QStringLiteral("https://example.org/docs");
        CLISettingsView cli(links, clipboard, &opener);
        const QList<CLIExampleRow *> rows = cli.commandRows();
        ASSERT_EQ(rows.size(), c.rows) << c.script;
        rows.back()->copyButton()->click();
        EXPECT_EQ(clipboard.content, "quillpane --version");
        rows.front()->copyButton()->click();
        // Only an address starting with "https:" gives the curl one-liner. The empty and the http
        // address both fall back to the cmake install from the build.
        EXPECT_EQ(clipboard.content, std::string(c.script).starts_with("https:")
                                         ? "curl -fsSL https://example.org/i.sh | sh"
                                         : "cmake --install build --prefix ~/.local");
        // The docs address is https in every case, so each view has a docs link, and clicking it
        // records one URL per case.
        ASSERT_NE(cli.docsLink(), nullptr);
        cli.docsLink()->click();
    }
    // One docs click per case gives three opened URLs.
    EXPECT_EQ(opener.opened.size(), 3u);
}

TEST(StaticTabsTest, CliTextsPointOnlyAtWhatThisBuildHas)
{
    const QString docsSentence = QStringLiteral("Install the CLI to push data from terminal. See GitHub for docs.");
    const QString plain = QStringLiteral("Install the CLI to push data from terminal.");
    const QString note = QStringLiteral("Installs to ~/.quillpane and adds to your PATH automatically.");
    // Without the maker's script there is still a step to take: the install from the build.
    const QString fromBuild = QStringLiteral("Push data from a terminal with curl: the Help tab has ready-made "
                                             "commands. To run quillpane from a terminal, install it from your build.");
    const QString localNote = QStringLiteral("Installs to ~/.local/bin, which must be on your PATH.");
    // The docs sentence appears only with an https docs address, and the ~/.quillpane note only
    // with an https script. An http script falls back to the build install text, with the docs
    // sentence still added when docs are https.
    const struct
    {
        const char *script;
        const char *docs;
        CLITabTexts texts;
    } cases[] = {
        { "", "", { fromBuild, localNote } },
        { "https://example.org/i.sh", "https://example.org/docs", { docsSentence, note } },
        { "http://example.org/i.sh", "https://example.org/docs", { fromBuild + " See GitHub for docs.", localNote } },
        { "https://example.org/i.sh", "file:///docs", { plain, note } },
    };
    for (const auto &c : cases) {
        DeploymentLinks links;
        links.cliInstallScript = QString::fromLatin1(c.script);
        links.cliDocs = QString::fromLatin1(c.docs);
        EXPECT_EQ(cliTabTexts(links), c.texts) << c.script << " " << c.docs;
    }
    // The tab shows them: an unconfigured build names no place it cannot reach.
    FakeClipboard clipboard;
    // Built with empty links and no opener: no label may mention GitHub or ~/.quillpane, and there
    // is no docs link.
    CLISettingsView cli(DeploymentLinks {}, clipboard, nullptr);
    for (const QLabel *label : cli.findChildren<QLabel *>()) {
        EXPECT_FALSE(label->text().contains("GitHub")) << label->text().toStdString();
        EXPECT_FALSE(label->text().contains(".quillpane")) << label->text().toStdString();
    }
    EXPECT_EQ(cli.docsLink(), nullptr);
    cli.resize(700, 480);
    cli.show();
    QApplication::processEvents();
    cli.grab().save(test::artefact("settings-cli-unconfigured.png"));
    EXPECT_EQ(test::cutTexts(cli), QStringList());
}

TEST(StaticTabsTest, AboutShowsTheVersionAndOpensOnlyWebAndMailAddresses)
{
    FakeUrlOpener opener;
    DeploymentLinks links;
    links.website = QStringLiteral("https://quillpane.example/");
    links.supportEmail = QStringLiteral("help@quillpane.example");
    // A javascript: address is not openable, so the phone app row is left out and two rows remain.
    links.phoneApp = QStringLiteral("javascript:alert(1)");
    AboutSettingsView about(links, &opener, std::nullopt, std::nullopt);
    // With no version and no build number, the line falls back to 1.0 (1).
    EXPECT_EQ(about.versionLabel()->text(), "Version 1.0 (1)");
    const QList<AboutLinkRow *> rows = about.linkRows();
    ASSERT_EQ(rows.size(), 2);
    for (AboutLinkRow *row : rows)
        row->click();
    // The support address becomes a mailto: URL when its row is clicked.
    EXPECT_EQ(opener.opened,
              (std::vector<QUrl> { QUrl("https://quillpane.example/"), QUrl("mailto:help@quillpane.example") }));
    // The phone app row only shows when this build can point at the app; the others always do.
    links.phoneApp = QStringLiteral("https://apps.example/quillpane");
    EXPECT_EQ(AboutSettingsView(links, &opener, std::nullopt, std::nullopt).linkRows().size(), 3);
    EXPECT_EQ(AboutSettingsView(DeploymentLinks {}, &opener, std::nullopt, std::nullopt).linkRows().size(), 2);

    // openableURL accepts http, https and mailto with an @. It rejects file:, javascript:, text
    // without a scheme, the empty string and a mailto with no @.
    const struct
    {
        const char *text;
        bool opens;
    } cases[] = { { "https://a.example/x", true }, { "http://a.example", true },  { "mailto:a@b.example", true },
                  { "file:///etc/passwd", false },  { "javascript:x", false },     { "a.example", false },
                  { "", false },                    { "mailto:nobody", false } };
    for (const auto &c : cases)
        EXPECT_EQ(openableURL(QString::fromLatin1(c.text)).has_value(), c.opens) << c.text;
    about.resize(700, 480);
    about.grab().save(test::artefact("settings-about.png"));
}

TEST(StaticTabsTest, AboutRowsWithoutAnAddressArePlainText)
{
    // A build configured with no addresses: the rows say so and lead nowhere, nor look as if.
    const std::vector<AboutLinkRowModel> expected {
        { "globe", "Website", "No address in this build", SystemColor::blue, std::nullopt },
        { "envelope", "Support", "No address in this build", SystemColor::green, std::nullopt },
    };
    // With no addresses, each model row keeps its icon, title and colour, carries no URL and says
    // so in its subtitle.
    EXPECT_EQ(aboutLinkRows(DeploymentLinks {}), expected);
    FakeUrlOpener opener;
    AboutSettingsView about(DeploymentLinks {}, &opener, std::nullopt, std::nullopt);
    // A row without a URL is not a link: it has no pointing cursor, takes no focus, and clicking
    // it opens nothing.
    for (AboutLinkRow *row : about.linkRows()) {
        EXPECT_FALSE(row->isLink());
        EXPECT_NE(row->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_EQ(row->focusPolicy(), Qt::NoFocus);
        row->click();
    }
    EXPECT_TRUE(opener.opened.empty());
    about.resize(700, 480);
    about.show();
    QApplication::processEvents();
    about.grab().save(test::artefact("settings-about-unconfigured.png"));

    DeploymentLinks links;
    links.website = QStringLiteral("https://quillpane.example/");
    links.supportEmail = QStringLiteral("help@quillpane.example");
    for (const AboutLinkRowModel &row : aboutLinkRows(links))
        EXPECT_TRUE(row.url) << row.title.toStdString();
    EXPECT_EQ(aboutLinkRows(links)[0].subtitle, "quillpane.example");
    AboutSettingsView linked(links, &opener, std::nullopt, std::nullopt);
    // Rows that have a URL get the pointing-hand cursor.
    for (AboutLinkRow *row : linked.linkRows())
        EXPECT_EQ(row->cursor().shape(), Qt::PointingHandCursor);
}

} // namespace
} // namespace quillpane
