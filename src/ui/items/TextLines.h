#pragma once

// Plain text wrapped into at most a number of lines: the lines a view draws, the last one
// ended with "…" when text was left over.

#include <QFont>
#include <QStringList>

namespace quillpane {

// Wraps at word boundaries, and inside a word too long for a line; with `maxLines` 1 the text
// is not wrapped but cut. "\n" breaks a line. An empty text gives one empty line.
QStringList shownTextLines(const QString &text, const QFont &font, int width, int maxLines);

} // namespace quillpane
