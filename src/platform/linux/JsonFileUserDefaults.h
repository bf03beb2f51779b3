#pragma once

#include "platform/UserDefaults.h"

#include <QString>

namespace quillpane {

// A user-defaults domain kept as one JSON object file, read once at construction and
// rewritten atomically (mode 0600) at every change. A file that cannot be read as a JSON
// object is copied aside as "<file>.unreadable-<UTC time>" first, so a later write loses
// nothing; if it cannot be set aside, this domain is not written for the rest of the run.
class JsonFileUserDefaults : public UserDefaults
{
public:
    explicit JsonFileUserDefaults(QString filePath);

    // The standard domain (defaults.json) and a named suite (e.g. "group.com.quillpane")
    // under the current configuration folder.
    static QString standardPath();
    static QString suitePath(const QString &suiteName);

    std::optional<Json> value(const std::string &key) const override;
    void setValue(const std::string &key, const Json &value) override;
    void remove(const std::string &key) override;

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
    bool m_writable = true;
};

} // namespace quillpane
