/*
 * Checks how addresses reach the desktop. DesktopUrlOpener hands a URL to QDesktopServices, caught
 * here by a registered handler. UrlOpener::ruleFor sorts an address into open at once, ask first
 * or refuse. FakeUrlOpener routes ask-first addresses through an ask callback and opens them only
 * after a yes, one question at a time. The mailto cases fix which query fields may open without a
 * question, and SystemClipboard is checked to pass plain text through unchanged.
 */
#include "fakes/FakeUrlOpener.h"
#include "platform/linux/DesktopUrlOpener.h"
#include "platform/linux/SystemClipboard.h"
#include "support/GuiStateCheck.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace quillpane {
namespace {

// Takes what the desktop would have opened.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Every URL the desktop was given, in order. Cleared before each case.
    std::vector<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls.push_back(url); }
};

TEST(DesktopUrlOpener, HandsOverWebAndMailAddressesUnchanged)
{
    UrlCatcher catcher;
    // For these schemes, QDesktopServices calls catcher's open slot by name instead of starting a
    // real program. The handlers are unset at the end of the test.
    for (const char *scheme : { "https", "http", "file", "mailto" })
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
    DesktopUrlOpener opener;
    const struct
    {
        const char *text;
        bool opens;
    } cases[] = {
        { "https://example.com/a?b=c#d", true },
        { "HTTPS://Example.com/Path.", true },
        { "mailto:ada@example.com", true },
        { "file:///tmp/notes.txt", false }, // asks first, and no one is there to ask
        { "example.com", false }, // no scheme: a relative reference
        { "", false },
    };
    for (const auto &c : cases) {
        // In StrictMode, an address that does not parse comes out invalid instead of being
        // repaired.
        const QUrl url(QString::fromUtf8(c.text), QUrl::StrictMode);
        catcher.urls.clear();
        EXPECT_EQ(opener.open(url), c.opens) << c.text;
        // ASSERT ends the case before catcher.urls[0] is read when nothing was opened.
        ASSERT_EQ(catcher.urls.size(), c.opens ? 1u : 0u) << c.text;
        if (c.opens) {
            EXPECT_EQ(catcher.urls[0], url) << c.text;
        }
    }
    for (const char *scheme : { "https", "http", "file", "mailto" })
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

TEST(UrlOpener, WebAndMailOpenAtOnceOtherSchemesAskAndOverlongAddressesNever)
{
    using Rule = UrlOpener::Rule;
    const QString longPath = QString(UrlOpener::kMaxLength, QLatin1Char('a'));
    const struct
    {
        QString text;
        Rule rule;
    } cases[] = {
        { "http://example.com/", Rule::openAtOnce },
        { "HTTPS://Example.com/a%20b", Rule::openAtOnce },
        { "mailto:ada@example.com?subject=Hi", Rule::openAtOnce },
        { "javascript:alert(1)", Rule::askFirst },
        { "file:///home/me/.local/share/applications/evil.desktop", Rule::askFirst },
        { "vscode://file/etc/passwd", Rule::askFirst },
        { "ssh://root@example.com", Rule::askFirst },
        { "smb://server/share", Rule::askFirst },
        { "quillpane-custom:anything", Rule::askFirst },
        { "data:text/html,%3Cscript%3E1%3C/script%3E", Rule::askFirst },
        { "https://example.com/" + longPath.left(UrlOpener::kMaxLength - 20), Rule::openAtOnce },
        { "https://example.com/" + longPath, Rule::refuse },
        { "ssh://example.com/" + longPath, Rule::refuse },
        { "example.com/page", Rule::refuse },
        { "", Rule::refuse },
        { "https://exa mple.com", Rule::refuse }, // does not parse
    };
    // left(60) keeps the failure message short for the overlong addresses.
    for (const auto &c : cases)
        EXPECT_EQ(UrlOpener::ruleFor(QUrl(c.text, QUrl::StrictMode)), c.rule) << c.text.left(60).toStdString();
}

// Mail opens at once only when it fills in a subject and a body: any other header field, or a
// line break that could start one, is shown to the user first.
TEST(UrlOpener, MailOpensAtOnceOnlyWithASubjectAndABody)
{
    using Rule = UrlOpener::Rule;
    const struct
    {
        const char *text;
        Rule rule;
    } cases[] = {
        { "mailto:ada@example.com", Rule::openAtOnce },
        { "MAILTO:ada@example.com,bob@example.com", Rule::openAtOnce },
        { "mailto:ada@example.com?subject=Hi", Rule::openAtOnce },
        { "mailto:ada@example.com?SUBJECT=Hi&Body=See%20you%20soon", Rule::openAtOnce },
        { "mailto:ada@example.com?%73ubject=Hi", Rule::openAtOnce }, // the name percent-encoded
        { "mailto:ada@example.com?subject=a%26bcc%3Deve", Rule::openAtOnce }, // & and = inside the value
        { "mailto:ada@example.com?subject=Hi&", Rule::openAtOnce },
        { "mailto:ada@example.com?subject", Rule::openAtOnce },
        { "mailto:ada@example.com?bcc=eve@example.com", Rule::askFirst },
        { "mailto:ada@example.com?subject=Hi&BCC=eve@example.com", Rule::askFirst },
        { "mailto:ada@example.com?cc=eve@example.com", Rule::askFirst },
        { "mailto:ada@example.com?%62cc=eve@example.com", Rule::askFirst },
        { "mailto:ada@example.com?to=eve@example.com", Rule::askFirst },
        { "mailto:?to=eve@example.com", Rule::askFirst },
        { "mailto:ada@example.com?attach=/etc/passwd", Rule::askFirst },
        { "mailto:ada@example.com?in-reply-to=%3Cid@example.com%3E", Rule::askFirst },
        { "mailto:ada@example.com?=x", Rule::askFirst },
        { "mailto:ada@example.com?subject=Hi%0D%0ABcc:eve@example.com", Rule::askFirst },
        { "mailto:ada@example.com?subject=Hi%0ABcc:eve@example.com", Rule::askFirst },
        { "mailto:ada@example.com?body=one%0D%0Atwo", Rule::askFirst },
        { "mailto:ada@example.com%0D%0ABcc:eve@example.com", Rule::askFirst },
    };
    for (const auto &c : cases)
        EXPECT_EQ(UrlOpener::ruleFor(QUrl(QString::fromLatin1(c.text), QUrl::StrictMode)), c.rule) << c.text;

    // Asked about, the whole address is what the question gets and what then opens.
    FakeUrlOpener opener;
    std::vector<QUrl> asked;
    // The ask callback answers yes at once, so the address goes through the question and then
    // opens.
    opener.setAsk([&](const QUrl &url, std::function<void(bool)> reply) {
        asked.push_back(url);
        reply(true);
    });
    const QUrl bcc(QStringLiteral("mailto:ada@example.com?subject=Hi&bcc=eve@example.com"));
    // open returns false when it had to ask, even though the same address is opened right after
    // the yes.
    EXPECT_FALSE(opener.open(bcc));
    EXPECT_EQ(asked, std::vector<QUrl> { bcc });
    EXPECT_EQ(opener.opened, std::vector<QUrl> { bcc });
}

TEST(UrlOpener, AnotherSchemeOpensOnlyAfterTheUserAccepts)
{
    FakeUrlOpener opener;
    std::vector<QUrl> asked;
    // Keeps the reply, so the test decides when the user answers and what they say.
    std::function<void(bool)> answer;
    opener.setAsk([&](const QUrl &url, std::function<void(bool)> reply) {
        asked.push_back(url);
        answer = std::move(reply);
    });
    const QUrl ssh(QStringLiteral("ssh://root@example.com"));
    EXPECT_FALSE(opener.open(ssh));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], ssh);
    EXPECT_TRUE(opener.isAsking());
    // While a question is open, a second address is dropped without being asked about.
    EXPECT_FALSE(opener.open(QUrl(QStringLiteral("file:///etc/passwd")))); // one question at a time
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_TRUE(opener.opened.empty());
    // std::exchange empties answer before the reply runs, so each stored reply is called once and
    // the next ask can store a new one.
    std::exchange(answer, nullptr)(true);
    EXPECT_EQ(opener.opened, std::vector<QUrl> { ssh });

    EXPECT_FALSE(opener.open(ssh));
    std::exchange(answer, nullptr)(false);
    EXPECT_EQ(opener.opened.size(), 1u);
    EXPECT_FALSE(opener.isAsking());

    // A caller that showed the address itself is not asked again; refused stays refused.
    EXPECT_TRUE(opener.openConfirmed(ssh));
    // openConfirmed skips the question but still refuses an address past kMaxLength. Neither call
    // adds an ask.
    EXPECT_FALSE(opener.openConfirmed(QUrl("ssh://example.com/" + QString(UrlOpener::kMaxLength, 'a'))));
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(opener.opened.size(), 2u);

    // An answer that comes after the opener is gone does nothing.
    auto gone = std::make_unique<FakeUrlOpener>();
    gone->setAsk([&](const QUrl &, std::function<void(bool)> reply) { answer = std::move(reply); });
    gone->open(ssh);
    gone.reset();
    // The reply outlives the destroyed opener, and calling it then must do nothing.
    answer(true);
}

TEST(SystemClipboard, WritesAndReadsPlainTextUnchanged)
{
    const test::ScopedClipboard kept;
    SystemClipboard clipboard;
    // Holds a CRLF, a lone LF and non-ASCII UTF-8 bytes, to show that line ends and encoding
    // survive the round trip byte for byte.
    const std::string text = "line one\r\nline two\n\xc3\xa9t\xc3\xa9";
    clipboard.setText(text);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(text));
    EXPECT_EQ(clipboard.text(), text);
    clipboard.clear();
    EXPECT_EQ(clipboard.text(), "");
}

} // namespace
} // namespace quillpane

#include "UrlOpener_test.moc"
