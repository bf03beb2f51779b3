/*
 * Tests ImageLoader, which turns a source text into a decoded image through a callback. An http
 * source is fetched through a SecureURLSession, and a data: text is decoded from base64. picture
 * encodes a solid red image in a given format, and dataText appends base64 to a data: head.
 * loadNow blocks on the event loop until the callback fires, and Served bundles a fixture server
 * with fixed routes, a session with a response cap, and a loader. The tests cover scaling to a
 * bound, failing bodies, plain http to a non-local host, caching, decoding off the main thread,
 * and data text parsing.
 */
#include "ui/items/ImageLoader.h"

#include "fakes/FixtureHTTPServer.h"
#include "model/Base64.h"
#include "sources/SecureURLSession.h"
#include "support/EventLoop.h"

#include <QBuffer>
#include <QThread>

#include <gtest/gtest.h>

namespace quillpane {
namespace {

// Red throughout at 40 by 20 by default. The 2:1 shape is what makes the scaled sizes below
// predictable.
QByteArray picture(const char *format, QSize size = QSize(40, 20))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The base64 goes directly after head, so the head has to carry its own comma.
QString dataText(const QString &head, const QByteArray &bytes)
{
    return head + QString::fromLatin1(bytes.toBase64());
}

// Loads `source` and waits for the answer.
std::optional<ImageLoader::Result> loadNow(ImageLoader &loader, const QString &source, QSize bound = {})
{
    // Stays empty until the callback runs. If waitUntil gives up, loadNow returns nullopt.
    std::optional<ImageLoader::Result> result;
    // The callback writes into the local result through a reference, which is why loadNow must
    // wait before returning.
    loader.load(source, bound, nullptr, [&](const ImageLoader::Result &r) { result = r; });
    test::waitUntil([&] { return result.has_value(); });
    return result;
}

// Members are built in declaration order: server, then session, then loader. The loader is handed
// the session, so the session must come first.
struct Served
{
    FixtureHTTPServer server;
    SecureURLSession session;
    ImageLoader loader;

    explicit Served(std::int64_t maxResponseBytes = 16 * 1024 * 1024, ImageLoader::Options options = {})
        : session([&] {
            SecureURLSession::Options o;
            o.maxResponseBytes = maxResponseBytes;
            return o;
        }())
        , loader(session, std::move(options))
    {
        // Four routes. /a.png returns a PNG with an image type, /page.png returns HTML with status
        // 200, /big.png returns a PNG followed by 4096 filler bytes and no Content-Type, and any
        // other path returns 404.
        server.handler = [](const FixtureRequest &request) {
            FixtureResponse response;
            if (request.path() == "/a.png") {
                response.headers = { { "Content-Type", "image/png" } };
                response.body = picture("PNG");
            } else if (request.path() == "/page.png") {
                response = FixtureResponse::text(200, "<html><body>not a picture</body></html>");
            } else if (request.path() == "/big.png") {
                response.body = picture("PNG") + QByteArray(4096, 'x');
            } else {
                response = FixtureResponse::text(404, "missing");
            }
            return response;
        };
        EXPECT_TRUE(server.start());
    }
};

TEST(ImageLoader, FetchesAPictureAndScalesItDownToTheBound)
{
    Served s;
    const auto result = loadNow(s.loader, s.server.url("/a.png"), QSize(20, 20));
    ASSERT_TRUE(result && result->ok);
    // A 40×20 image inside a 20×20 bound keeps its aspect ratio: the width limits, giving 20×10.
    EXPECT_EQ(result->image.size(), QSize(20, 10));
    EXPECT_EQ(result->image.pixelColor(5, 5), QColor(Qt::red));
    // Never scaled up.
    const auto whole = loadNow(s.loader, s.server.url("/a.png"), QSize(400, 400));
    ASSERT_TRUE(whole && whole->ok);
    EXPECT_EQ(whole->image.size(), QSize(40, 20));
}

TEST(ImageLoader, BodiesThatAreNoPictureOrTooLargeFail)
{
    // With a 1024-byte cap, /big.png exceeds the limit through its 4096 filler bytes alone.
    Served s(1024);
    for (const char *path : { "/page.png", "/big.png", "/missing.png" }) {
        const auto result = loadNow(s.loader, s.server.url(path));
        ASSERT_TRUE(result) << path;
        EXPECT_FALSE(result->ok) << path;
    }
}

TEST(ImageLoader, PlainHttpToAHostThatIsNotLocalSendsNothing)
{
    // Listening on another loopback address, which the plain-http rule does not count as local.
    FixtureHTTPServer server(
        [](const FixtureRequest &) { return FixtureResponse::text(200, picture("PNG")); });
    // Port 0 lets the system pick a free port on 127.0.0.2.
    ASSERT_TRUE(server.listen(QHostAddress(QStringLiteral("127.0.0.2")), 0));
    SecureURLSession session;
    ImageLoader loader(session);
    const auto result = loadNow(loader, server.url("/a.png", "127.0.0.2"));
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->ok);
    // Zero connections shows the request was refused before any socket reached the server.
    EXPECT_EQ(server.connections, 0);
}

TEST(ImageLoader, OneSourceShownTwiceIsFetchedOnce)
{
    Served s;
    int answers = 0;
    // Both loads start before either finishes, so the second meets the first fetch still in
    // flight.
    for (int i = 0; i < 2; ++i)
        s.loader.load(s.server.url("/a.png"), QSize(20, 20), nullptr, [&](const ImageLoader::Result &r) {
            EXPECT_TRUE(r.ok);
            ++answers;
        });
    ASSERT_TRUE(test::waitUntil([&] { return answers == 2; }));
    // Later views are served from the cache, at the same and at another size.
    EXPECT_TRUE(s.loader.cached(s.server.url("/a.png"), QSize(20, 20)).has_value());
    ASSERT_TRUE(loadNow(s.loader, s.server.url("/a.png"), QSize(20, 20))->ok);
    ASSERT_TRUE(loadNow(s.loader, s.server.url("/a.png"), QSize(10, 10))->ok);
    // Four loads at two sizes reach the server as a single request.
    EXPECT_EQ(s.server.requests.size(), 1);
}

TEST(ImageLoader, DecodesOffTheMainThread)
{
    // Atomic counters, because onDecode may run on a thread other than the test's.
    std::atomic<int> onMain { 0 };
    std::atomic<int> elsewhere { 0 };
    QThread *main = QThread::currentThread();
    ImageLoader::Options options;
    options.onDecode = [&] {
        ++(QThread::currentThread() == main ? onMain : elsewhere);
    };
    Served s(16 * 1024 * 1024, options);
    ASSERT_TRUE(loadNow(s.loader, s.server.url("/a.png"))->ok);
    // The data text path must also decode away from the main thread, making two decodes in total.
    ASSERT_TRUE(loadNow(s.loader, dataText("data:image/png;base64,", picture("PNG")))->ok);
    EXPECT_EQ(onMain, 0);
    EXPECT_EQ(elsewhere, 2);
}

TEST(ImageLoader, DataTexts)
{
    SecureURLSession session;
    ImageLoader::Options options;
    options.maxDataBytes = 64 * 1024;
    ImageLoader loader(session, options);
    QByteArray wrapped = picture("PNG").toBase64();
    // Puts a newline after the eighth base64 character, inside the payload.
    wrapped.insert(8, '\n');
    const struct
    {
        QString source;
        bool ok;
    } cases[] = {
        { dataText("data:image/png;base64,", picture("PNG")), true },
        // The media type is not read: a PNG claimed to be a JPEG shows.
        { dataText("data:image/jpeg;base64,", picture("PNG")), true },
        { dataText("data:,", picture("BMP")), true },
        { "data:image/png;base64" + QString::fromLatin1(picture("PNG").toBase64()), false }, // no comma
        { "data:image/png;base64," + QString::fromLatin1(wrapped), false }, // a line break inside
        { dataText("data:image/png;base64,", "plain text, no picture"), false },
        { dataText("data:image/png;base64,", picture("BMP", QSize(200, 200))), false }, // past the cap
        { "data:image/png;base64,", false },
    };
    for (const auto &c : cases) {
        const auto result = loadNow(loader, c.source);
        ASSERT_TRUE(result) << c.source.left(60).toStdString();
        EXPECT_EQ(result->ok, c.ok) << c.source.left(60).toStdString();
    }
}

} // namespace
} // namespace quillpane
