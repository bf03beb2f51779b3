/*
 * Reads and writes one agent's JSON settings file. Reading treats a missing file as an empty
 * object, and reports non-regular files, files over kMaxBytes, unparsable text and non-object
 * roots as errors, each with a message. Writing creates the folder when needed, then replaces the
 * file in one AtomicFile write with the keys sorted, pretty-printed and followed by a newline.
 */
#include "agents/AgentSettingsFile.h"

#include "model/Json.h"
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quillpane {

AgentSettingsFile::AgentSettingsFile(QString path)
    : m_path(std::move(path))
{
}

QString AgentSettingsFile::folder() const
{
    return QFileInfo(m_path).path();
}

bool AgentSettingsFile::exists() const
{
    return QFileInfo::exists(m_path);
}

std::optional<Json> AgentSettingsFile::read(std::string *error) const
{
    // The error pointer may be null, in which case callers learn only that reading failed.
    const auto fail = [error](std::string text) -> std::optional<Json> {
        if (error)
            *error = std::move(text);
        return std::nullopt;
    };
    const QFileInfo info(m_path);
    // An empty object lets a first install start from nothing in a home where the agent has never
    // written settings.
    if (!info.exists())
        return Json::object();
    // A FIFO or device would block the read or never end.
    if (!info.isFile())
        return fail(m_path.toStdString() + " is not a regular file");
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString().toStdString());
    // One byte past the limit tells a file that is too large from one that is exactly full.
    const QByteArray bytes = file.read(kMaxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString().toStdString());
    // The limit is shown in whole MiB by integer division, so a kMaxBytes that is not a whole
    // number of MiB is rounded down in the message.
    if (bytes.size() > kMaxBytes)
        return fail(QFileInfo(m_path).fileName().toStdString() + " is larger than "
                    + std::to_string(kMaxBytes / (1024 * 1024)) + " MiB");
    std::string parseError;
    std::optional<Json> settings = json::tryParse(std::string_view(bytes.constData(), bytes.size()), &parseError);
    if (!settings)
        return fail(parseError);
    // Valid JSON whose root is an array or a number is still refused, since the installers add
    // keys to an object.
    if (!settings->is_object())
        return fail(kNotAnObject);
    return settings;
}

bool AgentSettingsFile::write(const Json &settings, std::string *error) const
{
    const QString dir = folder();
    // mkpath runs only when the folder is missing, and it also creates any missing parent folders.
    if (!QFileInfo(dir).isDir() && !QDir().mkpath(dir)) {
        if (error)
            *error = "Cannot create folder " + dir.toStdString();
        return false;
    }
    std::string text;
    try {
        // Sorting the keys makes repeated writes of the same settings produce identical text; an
        // encoding failure is reported rather than thrown.
        text = json::dumpPretty(json::sortedKeys(settings));
    } catch (const EncodeError &e) {
        if (error)
            *error = e.what();
        return false;
    }
    text += '\n';
    AtomicFile::Options options;
    // The write is asked to keep the existing file's mode and to follow a symlink at the path.
    options.keepMode = true;
    options.followSymlink = true;
    QString writeError;
    if (!AtomicFile::write(m_path, QByteArray::fromStdString(text), options, &writeError)) {
        if (error)
            *error = writeError.toStdString();
        return false;
    }
    return true;
}

} // namespace quillpane
