/*
 * Creates, parses and prints 16-byte UUIDs. random fills the bytes from std::random_device and
 * then stamps the version and variant bits. parse walks the 36-character text, expecting hyphens
 * at fixed offsets and two hex digits per byte everywhere else. toString writes the bytes back in
 * upper case, with hyphens before bytes 4, 6, 8 and 10.
 */
#include "model/Uuid.h"

#include <random>

namespace quillpane {

namespace {

// Gives the value of one hex digit in either case, or -1 so that parse can reject any other
// character.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Offsets 8, 13, 18 and 23 of the 8-4-4-4-12 layout.
bool isHyphenPosition(std::size_t i)
{
    return i == 8 || i == 13 || i == 18 || i == 23;
}

} // namespace

Uuid Uuid::random()
{
    // random_device reads the kernel's generator on Linux; identifiers must not repeat
    // across processes started at the same moment, so no time-seeded engine here.
    thread_local std::random_device device;
    Bytes bytes;
    // Four 32-bit draws fill the 16 bytes, low byte first.
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const std::uint32_t r = device();
        for (std::size_t k = 0; k < 4; ++k)
            bytes[i + k] = static_cast<std::uint8_t>(r >> (8 * k));
    }
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return Uuid(bytes);
}

std::optional<Uuid> Uuid::parse(std::string_view text)
{
    if (text.size() != 36)
        return std::nullopt;
    Bytes bytes;
    std::size_t out = 0;
    // The length check fixes the layout, so the loop takes exactly 32 hex digits into the 16
    // bytes.
    for (std::size_t i = 0; i < text.size();) {
        if (isHyphenPosition(i)) {
            if (text[i] != '-')
                return std::nullopt;
            ++i;
            continue;
        }
        const int hi = hexValue(text[i]);
        const int lo = hexValue(text[i + 1]);
        if (hi < 0 || lo < 0 || isHyphenPosition(i + 1))
            return std::nullopt;
        bytes[out++] = static_cast<std::uint8_t>(hi << 4 | lo);
        i += 2;
    }
    return Uuid(bytes);
}

std::string Uuid::toString() const
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < m_bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out.push_back('-');
        out.push_back(digits[m_bytes[i] >> 4]);
        out.push_back(digits[m_bytes[i] & 0x0F]);
    }
    return out;
}

} // namespace quillpane
