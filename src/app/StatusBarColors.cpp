/*
 * Converts between the status bar's colour texts and QColor. Parsing trims the text, then accepts
 * either "#" with three or six hex digits, or a name from a fixed table matched
 * case-insensitively. The reverse writes an upper-case "#RRGGBB". systemOrange() returns a fixed
 * opaque colour.
 */
#include "app/StatusBarColors.h"

#include <array>
#include <cstdio>
#include <string_view>
#include <utility>

namespace quillpane {

namespace {

// The desktop's system colours of these names (light appearance).
constexpr std::array<std::pair<std::string_view, QRgb>, 16> kNamedColors { {
    { "black", 0xFF000000 },
    { "white", 0xFFFFFFFF },
    { "red", 0xFFFF3B30 },
    { "green", 0xFF28CD41 },
    { "blue", 0xFF007AFF },
    { "orange", 0xFFFF9500 },
    { "yellow", 0xFFFFCC00 },
    { "purple", 0xFFAF52DE },
    { "pink", 0xFFFF2D55 },
    { "gray", 0xFF8E8E93 },
    { "grey", 0xFF8E8E93 },
    { "cyan", 0xFF59ADC4 }, // the system teal
    { "mint", 0xFF00C7BE },
    { "teal", 0xFF59ADC4 },
    { "indigo", 0xFF5856D6 },
    { "brown", 0xFFA2845E },
} };

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

std::optional<QColor> nsColorFromString(const std::optional<std::string> &text)
{
    if (!text)
        return std::nullopt;
    std::string_view s = *text;
    // Only spaces and tabs are trimmed. A newline or other whitespace stays in the text and makes
    // it fail to match.
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    if (s.empty())
        return std::nullopt;

    if (s.front() == '#') {
        std::string hex(s.substr(1));
        // The short form doubles each digit, so "#abc" becomes "aabbcc". Any other length,
        // including "#" alone, gives no colour.
        if (hex.size() == 3)
            hex = { hex[0], hex[0], hex[1], hex[1], hex[2], hex[2] };
        if (hex.size() != 6)
            return std::nullopt;
        unsigned value = 0;
        for (char c : hex) {
            if (!isHexDigit(c))
                return std::nullopt;
            // Letters are lower-cased by setting bit 0x20, so 'C' and 'c' both give 12. Six digits
            // fill at most 24 bits, so the value cannot overflow.
            value = value * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
        }
        // fromRgb takes three channels here, so the result is always opaque.
        return QColor::fromRgb((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
    }

    std::string lower(s);
    for (auto &c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    for (const auto &[name, rgb] : kNamedColors) {
        // The table is scanned in order, and "gray" and "grey" give the same colour.
        if (name == lower)
            return QColor::fromRgba(rgb);
    }
    return std::nullopt;
}

std::optional<std::string> hexStringFromNSColor(const std::optional<QColor> &color)
{
    // An invalid QColor gives no text, just as an absent one does.
    if (!color || !color->isValid())
        return std::nullopt;
    const QColor rgb = color->toRgb();
    const auto channel = [](float f) {
        // Channels are truncated, not rounded: 0.5 gives 127 and 1.0 gives 255. The 8-byte buffer
        // holds '#', six digits and the terminator.
        return static_cast<int>(f * 255.0f);
    };
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", channel(rgb.redF()), channel(rgb.greenF()),
                  channel(rgb.blueF()));
    return std::string(buffer);
}

QColor statusBarColors::systemOrange()
{
    return QColor::fromRgba(0xFFFF9500);
}

} // namespace quillpane
