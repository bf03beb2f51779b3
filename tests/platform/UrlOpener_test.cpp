#include "platform/linux/DesktopUrlOpener.h"
#include "platform/linux/SystemClipboard.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace quillpane {
namespace {

// Takes what the desktop would have opened.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    std::vector<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls.push_back(url); }
};

TEST(DesktopUrlOpener, HandsOverURLsWithASchemeUnchanged)
{
    UrlCatcher catcher;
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
        { "file:///tmp/notes.txt", true },
        { "mailto:ada@example.com", true },
        { "example.com", false }, // no scheme: a relative reference
        { "", false },
    };
    for (const auto &c : cases) {
        const QUrl url(QString::fromUtf8(c.text), QUrl::StrictMode);
        catcher.urls.clear();
        EXPECT_EQ(opener.open(url), c.opens) << c.text;
        ASSERT_EQ(catcher.urls.size(), c.opens ? 1u : 0u) << c.text;
        if (c.opens) {
            EXPECT_EQ(catcher.urls[0], url) << c.text;
        }
    }
    for (const char *scheme : { "https", "http", "file", "mailto" })
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

TEST(SystemClipboard, WritesAndReadsPlainTextUnchanged)
{
    SystemClipboard clipboard;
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
