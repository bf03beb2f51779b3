#pragma once

// The pictures of item views (avatars, images, message pictures), loaded without ever holding
// up the interface. A source is an http(s) URL, fetched through a session of the loader's own
// (never with a card's credentials or headers), or a "data:" text whose part after the first
// comma is strict Base64. Bodies past the session's size cap fail; decoding and scaling to the
// size asked for run on a worker thread under a pixel cap. Fetched bytes and decoded pictures
// are kept per source in a cache bounded in bytes, so a repaint never fetches again, and one
// source asked for by many views at once is fetched once.

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <optional>
#include <vector>

namespace quillpane {

class SecureURLSession;

class ImageLoader : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        // The most that fetched bytes and decoded pictures hold together.
        std::int64_t cacheBytes = 48 * 1024 * 1024;
        // A picture with more pixels than this is not decoded (a 4096 by 4096 picture fits).
        std::int64_t maxPixels = 4096LL * 4096LL;
        // The largest body a "data:" text may decode to (fetched bodies have the session's cap).
        std::int64_t maxDataBytes = 16 * 1024 * 1024;
        // Called on the thread that decodes, before each decode (tests see which thread it is).
        std::function<void()> onDecode;
    };

    // The picture of a source at one size: loaded (the image), or failed.
    struct Result
    {
        bool ok = false;
        QImage image;
    };
    using Done = std::function<void(const Result &)>;

    // The session outlives the loader; its size cap bounds every fetched body.
    explicit ImageLoader(SecureURLSession &session, QObject *parent = nullptr);
    ImageLoader(SecureURLSession &session, Options options, QObject *parent = nullptr);
    ~ImageLoader() override;

    // The picture of `source`, scaled down (never up) to fit `bound` in pixels keeping its
    // aspect ratio (unscaled when `bound` is empty). `done` runs once on the main thread on a
    // later turn of the event loop, and not at all once `context` is gone.
    void load(const QString &source, QSize bound, QObject *context, Done done);
    // The kept picture of `source` at `bound`, without asking for it.
    std::optional<QImage> cached(const QString &source, QSize bound) const;

    // Whether a source is a "data:" text rather than a URL to fetch.
    static bool isDataSource(const QString &source);
    // The bytes of a "data:" text: its part after the first comma as strict Base64; none
    // without a comma or for anything else. Bounded by `maxBytes`.
    static std::optional<QByteArray> dataBytes(const QString &source, std::int64_t maxBytes);
    // Decodes and scales `bytes` as `load` does (any thread); a null image when they are no
    // picture or one over `maxPixels`.
    static QImage decode(const QByteArray &bytes, QSize bound, std::int64_t maxPixels);

private:
    struct Waiter
    {
        QSize bound;
        QPointer<QObject> context;
        bool guarded = false; // a context was given
        Done done;
    };
    struct Entry
    {
        // Fetched (or data) bytes; none after a failure.
        std::optional<QByteArray> bytes;
        bool failed = false;
        bool fetching = false;
        std::map<std::pair<int, int>, QImage> pictures;
        std::vector<Waiter> waiters;
    };

    void fetch(const QString &source);
    void gotBytes(const QString &source, std::optional<QByteArray> bytes);
    void serve(const QString &source);
    void decodeFor(const QString &source, QSize bound);
    void store(const QString &source, QSize bound, const QImage &image);
    void touch(const QString &source);
    void trim();
    static std::int64_t costOf(const Entry &entry);
    static void answer(Waiter &waiter, const Result &result);

    SecureURLSession &m_session;
    Options m_options;
    QThreadPool m_pool;
    std::map<QString, Entry> m_entries;
    // Sources from least to most recently used.
    std::list<QString> m_recent;
    // Decodes under way, by source and size.
    std::map<std::pair<QString, std::pair<int, int>>, bool> m_decoding;
};

} // namespace quillpane
