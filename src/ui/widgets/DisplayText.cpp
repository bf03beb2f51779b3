#include "ui/widgets/DisplayText.h"

namespace quillpane {

QString DisplayText::bounded(const QString &text, int maxCharacters, int maxLines)
{
    qsizetype end = std::min<qsizetype>(text.size(), maxCharacters);
    // Never leave half of a surrogate pair behind.
    if (end < text.size() && end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    int lines = 1;
    for (qsizetype i = 0; i < end; ++i) {
        if (text.at(i) == QLatin1Char('\n') && ++lines > maxLines) {
            end = i;
            break;
        }
    }
    if (end == text.size())
        return text;
    return text.left(end) + kEllipsis;
}

QString DisplayText::bounded(std::string_view utf8, int maxCharacters, int maxLines)
{
    // A character takes at most four bytes: this many bytes hold every character kept.
    const std::size_t room = static_cast<std::size_t>(maxCharacters) * 4;
    if (utf8.size() <= room)
        return bounded(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())), maxCharacters, maxLines);
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
        --cut; // back to the start of a character
    QString head = QString::fromUtf8(utf8.data(), qsizetype(cut));
    const QString shown = bounded(head, maxCharacters, maxLines);
    // The head was cut here: it ends in "…" even when it fits.
    return shown.size() == head.size() ? head + kEllipsis : shown;
}

QString DisplayText::toolTip(const QString &text)
{
    return QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>");
}

} // namespace quillpane
