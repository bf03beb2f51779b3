#pragma once

// The built program, run in a home of its own: tests that start the real program share these.

#include <QProcessEnvironment>
#include <QString>

namespace quillpane::test {

inline QString programPath()
{
    return QStringLiteral(QUILLPANE_BINARY_DIR) + "/bin/quillpane";
}

// The caller's environment with HOME at `home`, every XDG folder falling back under it and a
// runtime folder of its own, headless.
inline QProcessEnvironment programEnvironment(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME" })
        env.remove(name);
    env.insert("HOME", home);
    env.insert("XDG_RUNTIME_DIR", home + "/run");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

} // namespace quillpane::test
