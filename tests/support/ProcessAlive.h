#pragma once

#include <QFile>
#include <QString>

#include <sys/types.h>

namespace quillpane::test {

// Whether the process is alive (a zombie waiting to be reaped counts as gone).
inline bool processAlive(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype afterName = text.lastIndexOf(')');
    return afterName >= 0 && text.mid(afterName + 2, 1) != "Z";
}

} // namespace quillpane::test
