#pragma once

#include "platform/UserDefaults.h"

#include <QString>

#include <map>
#include <memory>
#include <string>

namespace quillpane {

// A user-defaults domain kept as one JSON object file, read once at construction and
// rewritten atomically (mode 0600) at every change. A file that cannot be read as a JSON
// object is copied aside as "<file>.unreadable-<UTC time>" first, so a later write loses
// nothing; if it cannot be set aside, this domain is not written for the rest of the run.
//
// A domain made with Writes::inBackground encodes and writes its file on a writer thread of
// its own instead: for a domain rewritten often, whose last change may be lost in a crash.
class FileWriteWorker;

class JsonFileUserDefaults : public UserDefaults
{
public:
    enum class Writes { atOnce, inBackground };

    explicit JsonFileUserDefaults(QString filePath, Writes writes = Writes::atOnce);
    // Waits for the background writes still to do.
    ~JsonFileUserDefaults() override;

    // The standard domain (defaults.json) and a named suite (e.g. "group.com.quillpane")
    // under the current configuration folder.
    static QString standardPath();
    static QString suitePath(const QString &suiteName);

    std::optional<Json> value(const std::string &key) const override;
    void setValue(const std::string &key, const Json &value) override;
    // With Writes::inBackground the value is built on the writer thread at each write.
    void setValueBuilder(const std::string &key, Builder build) override;
    void remove(const std::string &key) override;
    void flush() override;

    // Changes made from holdWrites() on reach the file together at releaseWrites(), in one
    // write (none when nothing changed): for a burst of sets, such as a first start's, that no
    // one reads from the file in between.
    void holdWrites();
    void releaseWrites();

    const QString &filePath() const { return m_path; }
    // The copy made of an unreadable file at start, empty when there was none.
    const QString &setAsidePath() const { return m_setAsidePath; }

private:
    void load();
    void setAside(const QByteArray &bytes, const QString &reason);
    void write();

    QString m_path;
    QString m_setAsidePath;
    Json m_values = Json::object();
    // Keys whose value is built at each write (setValueBuilder); none of them is in m_values.
    std::map<std::string, Builder> m_builders;
    bool m_writable = true;
    bool m_held = false;
    bool m_changedWhileHeld = false;
    std::unique_ptr<FileWriteWorker> m_writer; // null: written at once
};

} // namespace quillpane
