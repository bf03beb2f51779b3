#pragma once

// How much of a text from outside a view lays out. A card keeps 64 KiB of a pushed text
// (model/PushBounds.h) and a pulled one may be longer; a tile shows a few hundred lines at most,
// so views lay out the beginning and end it with "…". The character limit is what 200 lines of
// a tile hold: Qt's line breaking grows with the square of a run without break opportunities
// (16K such characters take 36 ms per layout, 64K take 180 ms), and a label is laid out several
// times.

#include <QString>

#include <string_view>

namespace quillpane {

class DisplayText
{
public:
    static constexpr int kMaxCharacters = 8192;
    static constexpr int kMaxLines = 200;
    static constexpr QChar kEllipsis { 0x2026 };

    // The text itself when within both limits; otherwise its first `maxCharacters`
    // characters and at most `maxLines` lines, followed by "…". A character is never split.
    static QString bounded(const QString &text, int maxCharacters = kMaxCharacters, int maxLines = kMaxLines);
    // The same for UTF-8, converting only what is kept.
    static QString bounded(std::string_view utf8, int maxCharacters = kMaxCharacters, int maxLines = kMaxLines);
    // A tooltip that shows `text` as it stands: Qt would take text with tags for rich text, so
    // it is escaped and marked as rich text.
    static QString toolTip(const QString &text);
};

} // namespace quillpane
