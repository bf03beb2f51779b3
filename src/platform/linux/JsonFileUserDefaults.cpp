/*
 * Keeps a settings domain as one JSON object in memory, read from its file once by the
 * constructor, and rewrites the whole file after each setValue, setValueBuilder or remove. Every
 * change goes through write(), which does nothing once the domain is marked unwritable and only
 * records the change while writes are held. Otherwise it writes at once on the calling thread, or
 * hands copies of the values and builders to the background worker. Builders stand for values
 * computed at write time, and a key is kept either among the values or among the builders. A file
 * that does not parse as an object is copied aside, and the domain then starts empty.
 */
#include "platform/linux/JsonFileUserDefaults.h"
#include "model/ConsoleLog.h"

#include "model/JsonPieces.h"
#include "platform/AppPaths.h"
#include "platform/AtomicFile.h"
#include "platform/FileWriteWorker.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace quillpane {

JsonFileUserDefaults::JsonFileUserDefaults(QString filePath, Writes writes)
    : m_path(std::move(filePath))
{
    load();
    // Without a worker, each write blocks the caller until the file has been replaced.
    if (writes == Writes::inBackground)
        m_writer = std::make_unique<FileWriteWorker>();
}

JsonFileUserDefaults::~JsonFileUserDefaults() = default;

void JsonFileUserDefaults::flush()
{
    // With writes made at once nothing is ever pending, so there is nothing to flush.
    if (m_writer)
        m_writer->finishNewest();
}

QString JsonFileUserDefaults::standardPath()
{
    return AppPaths::defaultsFile();
}

QString JsonFileUserDefaults::suitePath(const QString &suiteName)
{
    return AppPaths::defaultsFile(suiteName);
}

void JsonFileUserDefaults::load()
{
    QFile file(m_path);
    // A missing file is not an error: the domain starts as an empty object, and the first change
    // creates the file.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        // Unreadable and so impossible to copy: never replace what we could not save.
        m_writable = false;
        printLine(std::string("UserDefaults: cannot read ") + m_path.toStdString() + " (" +
                  file.errorString().toStdString() + "); its settings will not be written this run");
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    std::string error;
    std::optional<Json> parsed = json::tryParse(std::string_view(bytes.constData(), bytes.size()), &error);
    if (!parsed) {
        setAside(bytes, QString::fromStdString(error));
        return;
    }
    // Valid JSON whose top level is an array, string or number is set aside just like text that
    // fails to parse, because values are looked up by key.
    if (!parsed->is_object()) {
        setAside(bytes, QStringLiteral("the top level is not an object"));
        return;
    }
    m_values = std::move(*parsed);
}

void JsonFileUserDefaults::setAside(const QByteArray &bytes, const QString &reason)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString aside = m_path + QStringLiteral(".unreadable-") + stamp;
    // Several unreadable starts within the same second get "-2", "-3" and so on after the stamp
    // until a free name turns up, so no earlier copy is overwritten.
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = m_path + QStringLiteral(".unreadable-") + stamp + QLatin1Char('-') + QString::number(n);
    QString error;
    if (!AtomicFile::write(aside, bytes, &error)) {
        // The original file stays untouched, and every later write() returns at once, so settings
        // changed this run stay in memory only.
        m_writable = false;
        printLine(std::string("UserDefaults: ") + m_path.toStdString() + " is unreadable (" +
                  reason.toStdString() + ") and could not be copied aside (" + error.toStdString() +
                  "); its settings will not be written this run");
        return;
    }
    // m_values is still the empty object it was initialised with, so the domain starts empty but
    // stays writable.
    m_setAsidePath = aside;
    printLine(std::string("UserDefaults: ") + m_path.toStdString() + " is unreadable (" +
              reason.toStdString() + "); copied to " + aside.toStdString() + ", starting empty");
}

std::optional<Json> JsonFileUserDefaults::value(const std::string &key) const
{
    // A builder takes precedence and is run on every read, on the reading thread.
    if (const auto built = m_builders.find(key); built != m_builders.end())
        return built->second();
    const auto it = m_values.find(key);
    if (it == m_values.end())
        return std::nullopt;
    return *it;
}

void JsonFileUserDefaults::setValue(const std::string &key, const Json &value)
{
    // Dropping any builder for the key keeps it from being stored in both places.
    m_builders.erase(key);
    m_values[key] = value;
    write();
}

void JsonFileUserDefaults::setValueBuilder(const std::string &key, Builder build)
{
    // Without a worker, the builder runs once now and its result is kept as a plain value, so it
    // never runs again.
    if (!m_writer)
        return setValue(key, build());
    m_values.erase(key);
    m_builders[key] = std::move(build);
    write();
}

void JsonFileUserDefaults::remove(const std::string &key)
{
    m_builders.erase(key);
    m_values.erase(key);
    write();
}

namespace {

// `stop` tells a write in the background that a newer one waits and it may give up.
void writeFile(const QString &path, Json values, const std::map<std::string, UserDefaults::Builder> &builders,
               const std::function<bool()> &stop = {})
{
    const QString dir = QFileInfo(path).absolutePath();
    if (!AppPaths::ensureDir(dir)) {
        printLine(std::string("UserDefaults: cannot create ") + dir.toStdString());
        return;
    }
    std::string failure;
    bool stopped = false;
    QString error;
    // Written as it is encoded: a large value is never held whole as text beside itself.
    const bool written = AtomicFile::write(
        path,
        [&](const AtomicFile::Put &put) {
            const json::TextSink piece = [&](std::string_view text) {
                // The stop check runs before each piece. Once it reports a newer write, the piece
                // returns false without putting its text, and `stopped` tells the caller this was
                // no failure.
                stopped = stop && stop();
                return !stopped && put(text);
            };
            try {
                // Builder results go only into this copy of the values, never back into the
                // domain's own values.
                for (const auto &[key, build] : builders)
                    values[key] = build();
                return json::writePretty(values, piece) && piece("\n");
            } catch (const EncodeError &e) {
                // The file keeps what it held rather than a value that would not read back.
                failure = e.what();
                return false;
            }
        },
        &error);
    // A write given up for a newer one prints nothing.
    if (written || stopped)
        return;
    // An encoding failure explains more than the file error it caused, so it is printed first.
    printLine(std::string("UserDefaults: cannot write ") + path.toStdString() + " (" +
              (failure.empty() ? error.toStdString() : failure) + ")");
}

} // namespace

void JsonFileUserDefaults::holdWrites()
{
    // Holds do not nest: a second holdWrites() is undone by the first releaseWrites().
    m_held = true;
}

void JsonFileUserDefaults::releaseWrites()
{
    // A release without a hold does nothing.
    if (!m_held)
        return;
    m_held = false;
    if (m_changedWhileHeld) {
        m_changedWhileHeld = false;
        write();
    }
}

void JsonFileUserDefaults::write()
{
    // An unwritable domain still changes in memory; only the file is left alone.
    if (!m_writable)
        return;
    if (m_held) {
        m_changedWhileHeld = true;
        return;
    }
    if (m_writer)
        m_writer->submit([path = m_path, values = m_values, builders = m_builders, writer = m_writer.get()]() mutable {
            writeFile(path, std::move(values), builders, [writer] { return writer->stopRequested(); });
        });
    else
        writeFile(m_path, m_values, m_builders);
}

} // namespace quillpane
