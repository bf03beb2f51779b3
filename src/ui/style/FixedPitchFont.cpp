#include "ui/style/FixedPitchFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace quillpane {

namespace {

bool resolvesFixedPitch(const QFont &font)
{
    return QFontInfo(font).fixedPitch();
}

// Looked up once: the font database does not change under a running program.
QFont fixedPitchBase()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    font.setFixedPitch(true);
    if (resolvesFixedPitch(font))
        return font;
    // Common faces first, so the choice is the same from one machine to the next.
    QStringList candidates { QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"),
                             QStringLiteral("Noto Sans Mono"), QStringLiteral("Noto Mono") };
    for (const QString &family : QFontDatabase::families()) {
        if (QFontDatabase::isFixedPitch(family) && !QFontDatabase::isPrivateFamily(family))
            candidates << family;
    }
    for (const QString &family : candidates) {
        QFont candidate = font;
        candidate.setFamilies({ family });
        if (resolvesFixedPitch(candidate))
            return candidate;
    }
    return font;
}

} // namespace

QFont fixedPitchFont(int pixels, QFont::Weight weight)
{
    static const QFont base = fixedPitchBase();
    QFont font = base;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

} // namespace quillpane
