#pragma once

// The real pointer and the X server's view of windows, through xdotool, for tests on a private
// X server.

#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillpane::test {

// xdotool's standard output, trimmed.
inline QString xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Where the X server has the window with that id; none when it does not know it.
inline std::optional<QPoint> xWindowPosition(const QString &windowId)
{
    int x = -1;
    int y = -1;
    for (const QString &line : xdotool({ "getwindowgeometry", "--shell", windowId }).split('\n')) {
        if (line.startsWith(QLatin1String("X=")))
            x = line.mid(2).toInt();
        if (line.startsWith(QLatin1String("Y=")))
            y = line.mid(2).toInt();
    }
    if (x < 0 && y < 0)
        return std::nullopt;
    return QPoint(x, y);
}

} // namespace quillpane::test
