#pragma once

// Screenshots that view tests write for people to look at, and pixel checks on them.

#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>

#include <cstdlib>

namespace quillpane::test {

// A path under the build folder's test-artefacts/ (created when missing); never committed.
inline QString artefact(const QString &name)
{
    const QString dir = QStringLiteral(QUILLPANE_BINARY_DIR "/test-artefacts");
    QDir().mkpath(dir);
    return dir + "/" + name;
}

// Whether any pixel is within `tolerance` of `color` in each of red, green and blue.
inline bool hasPixelNear(const QImage &image, const QColor &color, int tolerance = 24)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (std::abs(p.red() - color.red()) <= tolerance &&
                std::abs(p.green() - color.green()) <= tolerance &&
                std::abs(p.blue() - color.blue()) <= tolerance)
                return true;
        }
    return false;
}

} // namespace quillpane::test
