/*
 * Lays the text out with QTextLayout at the given width and records each line's start and length,
 * stopping one line past the limit so it knows whether text was left over. It then returns the
 * kept lines with their trailing whitespace trimmed. The last kept line is elided to the width, or
 * given an ellipsis when more lines followed.
 */
#include "ui/items/TextLines.h"

#include <QFontMetrics>
#include <QTextLayout>

#include <algorithm>
#include <utility>
#include <vector>

namespace quillpane {

namespace {

const QChar kEllipsis(0x2026);

} // namespace

QStringList shownTextLines(const QString &text, const QFont &font, int width, int maxLines)
{
    // A limit below 1 counts as 1.
    maxLines = std::max(1, maxLines);
    const QFontMetrics metrics(font);
    QString all = text;
    // Newlines become line separators, which QTextLayout breaks at inside one paragraph.
    all.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(all, font);
    QTextOption option;
    // With one line wanted, ManualWrap keeps the text on a single line so that elision can cut it.
    option.setWrapMode(maxLines > 1 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::ManualWrap);
    layout.setTextOption(option);
    std::vector<std::pair<int, int>> spans;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width is floored at 1, so a zero or negative width still lays out lines.
        line.setLineWidth(std::max(1, width));
        spans.emplace_back(line.textStart(), line.textLength());
        // One line past the limit tells whether text is left over; the rest is never drawn.
        if (int(spans.size()) > maxLines)
            break;
    }
    layout.endLayout();

    const auto lineText = [&](int start, int length) {
        QString s = all.mid(start, length);
        // Trailing separators and spaces are dropped, so the break itself is neither measured nor
        // drawn.
        while (!s.isEmpty() && (s.back() == QChar::LineSeparator || s.back().isSpace()))
            s.chop(1);
        return s;
    };
    QStringList lines;
    const int kept = std::min<int>(int(spans.size()), maxLines);
    for (int i = 0; i + 1 < kept; ++i)
        lines << lineText(spans[i].first, spans[i].second);
    if (kept == 0)
        return lines;
    const auto [start, length] = spans[kept - 1];
    const QString line = lineText(start, length);
    const bool more = int(spans.size()) > kept;
    // A single line that runs too long (no wrapping) is cut short by the metrics.
    QString shown = metrics.elidedText(line, Qt::ElideRight, width);
    // The line may fit exactly while text remains, so the ellipsis is appended; if that overflows,
    // the line is elided to leave room for it. For example, at width 100 a 95-wide line plus an
    // 8-wide ellipsis is 103, so the line is cut to 92 and then given the ellipsis.
    if (more && shown == line) {
        shown = line + kEllipsis;
        if (metrics.horizontalAdvance(shown) > width)
            shown = metrics.elidedText(line, Qt::ElideRight, width - metrics.horizontalAdvance(kEllipsis)) +
                kEllipsis;
    }
    lines << shown;
    return lines;
}

} // namespace quillpane
