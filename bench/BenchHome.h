#pragma once

// A throwaway home for a benchmark: HOME and the XDG folders point into it, so nothing of
// the user's is read or written. Made before the application object.

#include <QTemporaryDir>
#include <QtGlobal>

namespace quillpane::bench {

class ScratchHome
{
public:
    ScratchHome()
    {
        qputenv("HOME", m_dir.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (m_dir.path() + "/config").toLocal8Bit());
        qputenv("XDG_DATA_HOME", (m_dir.path() + "/data").toLocal8Bit());
    }

    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// Widgets are drawn without a display unless the caller chose a platform.
inline void useOffscreenUnlessSet()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace quillpane::bench
