#pragma once

#include <QByteArray>
#include <QTemporaryDir>
#include <QtGlobal>

#include <map>
#include <optional>
#include <string>

namespace quillpane {

// Points HOME at a fresh temporary folder and clears the XDG_* variables (so every path
// falls back under it) for the life of the object; the old values come back afterwards.
class TempHome
{
public:
    TempHome()
    {
        for (const char *name : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR" }) {
            if (qEnvironmentVariableIsSet(name))
                m_saved[name] = qgetenv(name);
            else
                m_saved[name] = std::nullopt;
            qunsetenv(name);
        }
        qputenv("HOME", m_dir.path().toLocal8Bit());
    }
    ~TempHome()
    {
        for (const auto &[name, value] : m_saved) {
            if (value)
                qputenv(name.c_str(), *value);
            else
                qunsetenv(name.c_str());
        }
    }
    TempHome(const TempHome &) = delete;
    TempHome &operator=(const TempHome &) = delete;

    QString path() const { return m_dir.path(); }
    // Sets one variable for the life of this object.
    void set(const char *name, const QString &value)
    {
        if (!m_saved.count(name))
            m_saved[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
        qputenv(name, value.toLocal8Bit());
    }

private:
    QTemporaryDir m_dir;
    std::map<std::string, std::optional<QByteArray>> m_saved;
};

} // namespace quillpane
