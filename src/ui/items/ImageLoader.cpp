/*
 * Loads the pictures for item views without blocking the main thread. load answers from the
 * per-source picture cache when it can; otherwise it adds a waiter to the source's entry and
 * starts a decode if the bytes are already there, or a fetch if not. fetch gets the bytes by
 * decoding a data text on the thread pool or through the session, and gotBytes keeps them and
 * starts one decode per waiting size. store keeps each decoded picture by size and answers the
 * waiters of that size. touch and trim keep a least-recently-used order and evict idle sources
 * once the byte budget is passed.
 */
#include "ui/items/ImageLoader.h"

#include "model/Base64.h"
#include "platform/HandOff.h"
#include "platform/RunLater.h"
#include "sources/SecureURLSession.h"

#include <QBuffer>
#include <QImageReader>

#include <numeric>

namespace quillpane {

namespace {

std::pair<int, int> keyOf(QSize bound)
{
    // The size becomes a pair so it can key the picture and decode maps: 640 by 400 becomes (640,
    // 400).
    return { bound.width(), bound.height() };
}

} // namespace

ImageLoader::ImageLoader(SecureURLSession &session, QObject *parent)
    : ImageLoader(session, Options {}, parent)
{
}

ImageLoader::ImageLoader(SecureURLSession &session, Options options, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_options(std::move(options))
{
    // Two decodes at a time: pictures are small, and the views' own work comes first.
    m_pool.setMaxThreadCount(2);
}

ImageLoader::~ImageLoader()
{
    // Finished decodes hand their results to this object as queued calls, dropped with it.
    m_pool.clear();
    // clear drops decodes not yet started, and waitForDone then blocks until the running ones end,
    // so no worker holding this outlives the loader.
    m_pool.waitForDone();
}

bool ImageLoader::isDataSource(const QString &source)
{
    return source.startsWith(QLatin1String("data:"));
}

std::optional<QByteArray> ImageLoader::dataBytes(const QString &source, std::int64_t maxBytes)
{
    if (!isDataSource(source))
        return std::nullopt;
    const qsizetype comma = source.indexOf(QLatin1Char(','));
    if (comma < 0)
        return std::nullopt;
    // Base64 holds 3 bytes in 4 characters: a longer text decodes past the cap.
    const qsizetype length = source.size() - comma - 1;
    // A text too long for the cap is refused before any decoding. With maxBytes at 16 MiB the
    // limit is (16777216 + 2) / 3 * 4 = 22369624 characters; with maxBytes 10 it is 16.
    if (length > (maxBytes + 2) / 3 * 4)
        return std::nullopt;
    const QByteArray text = source.mid(comma + 1).toLatin1();
    // Converting to Latin-1 and back must give the same text, or the source held characters
    // Latin-1 cannot carry.
    if (text.size() != length || QString::fromLatin1(text) != source.mid(comma + 1))
        return std::nullopt; // characters outside Latin-1 are outside the alphabet too
    const auto decoded = base64::decode(std::string_view(text.constData(), std::size_t(text.size())));
    if (!decoded)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char *>(decoded->data()), qsizetype(decoded->size()));
}

QImage ImageLoader::decode(const QByteArray &bytes, QSize bound, std::int64_t maxPixels)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // The reader's size comes before the pixels are decoded, so when the format reports it, an
    // oversized picture is refused early.
    const QSize size = reader.size();
    if (size.isValid()) {
        if (std::int64_t(size.width()) * size.height() > maxPixels)
            return {};
        if (!bound.isEmpty()) {
            // Example: 4000 by 3000 into 640 by 400 gives 533 by 400 and is read straight at that
            // size; 200 by 100 would scale up, so it is read at full size.
            const QSize scaled = size.scaled(bound, Qt::KeepAspectRatio);
            if (scaled.width() < size.width())
                reader.setScaledSize(scaled.expandedTo(QSize(1, 1)));
        }
    }
    QImage image = reader.read();
    // The pixel cap is checked again on the result, for formats that report no size up front.
    if (image.isNull() || std::int64_t(image.width()) * image.height() > maxPixels)
        return {};
    // A picture still larger than the bound after reading is scaled down here.
    if (!bound.isEmpty() && (image.width() > bound.width() || image.height() > bound.height()))
        image = image.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

void ImageLoader::load(const QString &source, QSize bound, QObject *context, Done done)
{
    Waiter waiter { bound, context, context != nullptr, std::move(done) };
    if (auto picture = cached(source, bound)) {
        touch(source);
        // Even a cached picture is answered on a later turn, so done never runs inside load.
        runLater(this, [waiter = std::move(waiter), image = *picture]() mutable {
            answer(waiter, Result { true, image });
        });
        return;
    }
    Entry &entry = m_entries[source];
    touch(source);
    entry.waiters.push_back(std::move(waiter));
    // With bytes kept, only this size needs a decode; with a fetch under way, the waiter is served
    // once gotBytes runs.
    if (entry.bytes)
        decodeFor(source, bound);
    else if (!entry.fetching)
        fetch(source);
}

std::optional<QImage> ImageLoader::cached(const QString &source, QSize bound) const
{
    const auto it = m_entries.find(source);
    if (it == m_entries.end())
        return std::nullopt;
    const auto picture = it->second.pictures.find(keyOf(bound));
    if (picture == it->second.pictures.end())
        return std::nullopt;
    return picture->second;
}

void ImageLoader::fetch(const QString &source)
{
    m_entries[source].fetching = true;
    if (isDataSource(source)) {
        // A data text is decoded from Base64 on the pool, and the bytes are posted back so
        // gotBytes runs through runLater on this object.
        m_pool.start(handoff::handed([this, source, max = m_options.maxDataBytes] {
            runLater(this, [this, source, bytes = dataBytes(source, max)]() mutable { gotBytes(source, std::move(bytes)); });
        }));
        return;
    }
    const QUrl url(source, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) {
        // An unusable URL fails through the same later path as a failed fetch.
        runLater(this, [this, source] { gotBytes(source, std::nullopt); });
        return;
    }
    // A plain request: no card's headers or credentials ever go with a picture.
    m_session.data(URLRequest(url), this, [this, source](SecureURLResult result) {
        // A missing response counts as status 0, so it fails like any status outside 200 to 299.
        const int status = result.response ? result.response->statusCode : 0;
        if (!result.ok() || status < 200 || status > 299)
            gotBytes(source, std::nullopt);
        else
            gotBytes(source, std::move(result.data));
    });
}

void ImageLoader::gotBytes(const QString &source, std::optional<QByteArray> bytes)
{
    const auto it = m_entries.find(source);
    if (it == m_entries.end())
        return;
    Entry &entry = it->second;
    entry.fetching = false;
    if (!bytes) {
        // Failures are not kept: a later view asks again.
        std::vector<Waiter> waiters = std::move(entry.waiters);
        // The waiters are moved out before the erase, so their answers run after the entry is
        // gone, and a callback that calls load starts a new one.
        m_entries.erase(it);
        m_recent.remove(source);
        for (Waiter &waiter : waiters)
            answer(waiter, Result {});
        return;
    }
    entry.bytes = std::move(bytes);
    for (const Waiter &waiter : std::vector<Waiter>(entry.waiters))
        decodeFor(source, waiter.bound);
    trim();
}

void ImageLoader::decodeFor(const QString &source, QSize bound)
{
    const auto key = std::make_pair(source, keyOf(bound));
    if (m_decoding.count(key))
        return;
    m_decoding[key] = true;
    // The bytes are captured by value, so the worker never reads the entry, which may be erased
    // while it runs.
    m_pool.start(handoff::handed([this, key, source, bound, bytes = *m_entries[source].bytes, max = m_options.maxPixels,
                                  hook = m_options.onDecode] {
        if (hook)
            hook();
        runLater(this, [this, key, source, bound, image = decode(bytes, bound, max)] {
            // The marker is cleared on the main thread before storing, so a later load at this
            // size can start a new decode.
            m_decoding.erase(key);
            store(source, bound, image);
        });
    }));
}

void ImageLoader::store(const QString &source, QSize bound, const QImage &image)
{
    const auto it = m_entries.find(source);
    // A source erased while its decode ran, as after a failure at another size, gets nothing
    // stored.
    if (it == m_entries.end())
        return;
    Entry &entry = it->second;
    if (image.isNull()) {
        // Bytes that are no picture (or too large a one) fail at every size.
        std::vector<Waiter> waiters = std::move(entry.waiters);
        m_entries.erase(it);
        m_recent.remove(source);
        for (Waiter &waiter : waiters)
            answer(waiter, Result {});
        return;
    }
    entry.pictures[keyOf(bound)] = image;
    std::vector<Waiter> ready;
    std::vector<Waiter> waiting;
    for (Waiter &waiter : entry.waiters)
        (waiter.bound == bound ? ready : waiting).push_back(std::move(waiter));
    entry.waiters = std::move(waiting);
    for (Waiter &waiter : ready)
        answer(waiter, Result { true, image });
    trim();
}

void ImageLoader::touch(const QString &source)
{
    m_recent.remove(source);
    // Moved to the back: m_recent runs from least to most recently used, so trim starts at the
    // front.
    m_recent.push_back(source);
}

std::int64_t ImageLoader::costOf(const Entry &entry)
{
    std::int64_t cost = entry.bytes ? entry.bytes->size() : 0;
    for (const auto &[size, image] : entry.pictures)
        cost += image.sizeInBytes();
    return cost;
}

void ImageLoader::trim()
{
    std::int64_t total = 0;
    for (const auto &[source, entry] : m_entries)
        total += costOf(entry);
    // Walks from the least recently used source and stops as soon as the total is within
    // cacheBytes, 48 MiB by default.
    for (auto it = m_recent.begin(); total > m_options.cacheBytes && it != m_recent.end();) {
        const auto entry = m_entries.find(*it);
        const bool busy =
            entry != m_entries.end() && (entry->second.fetching || !entry->second.waiters.empty());
        // Sources still fetching or with waiters are kept, even over budget.
        if (busy) {
            ++it;
            continue;
        }
        if (entry != m_entries.end()) {
            total -= costOf(entry->second);
            m_entries.erase(entry);
        }
        // A name whose entry is already gone is just dropped from the list.
        it = m_recent.erase(it);
    }
}

void ImageLoader::answer(Waiter &waiter, const Result &result)
{
    // A waiter given a context is answered only while that context lives; one given none is always
    // answered.
    if ((waiter.context || !waiter.guarded) && waiter.done)
        waiter.done(result);
}

} // namespace quillpane
