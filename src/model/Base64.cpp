/*
 * Encodes bytes as padded standard Base64 and decodes it back. Decoding rejects text whose length
 * is not a multiple of four or that holds a character outside the alphabet.
 */
#include "model/Base64.h"

namespace quillpane::base64 {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int valueOf(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

std::string encodeBytes(const std::uint8_t *data, std::size_t size)
{
    std::string out;
    // Every started group of three bytes becomes four characters: one byte reserves 4, four bytes
    // reserve 8.
    out.reserve((size + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const std::uint32_t n = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    // One or two leftover bytes are zero-filled to a group: the single byte 77 ("M") gives "TQ==",
    // and two bytes give three characters and one "=".
    if (const std::size_t rest = size - i) {
        std::uint32_t n = data[i] << 16;
        if (rest == 2)
            n |= data[i + 1] << 8;
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

} // namespace

std::string encode(const std::vector<std::uint8_t> &bytes)
{
    return encodeBytes(bytes.data(), bytes.size());
}

std::string encode(std::string_view bytes)
{
    return encodeBytes(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
}

std::optional<std::vector<std::uint8_t>> decode(std::string_view text)
{
    // Empty text passes this check and decodes to no bytes.
    if (text.size() % 4 != 0)
        return std::nullopt;
    // Padding is counted only at the very end; an "=" in an earlier group fails valueOf, and the
    // whole decode fails with it.
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=')
        padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        const std::size_t pad = last ? padding : 0;
        std::uint32_t n = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            int v = 0;
            // Padded positions count as zero bits so the group still spans 24 bits, and only three
            // minus pad bytes are emitted: "TQ==" yields the single byte 77.
            if (k < 4 - pad) {
                v = valueOf(text[i + k]);
                if (v < 0)
                    return std::nullopt;
            }
            n = (n << 6) | static_cast<std::uint32_t>(v);
        }
        out.push_back(static_cast<std::uint8_t>(n >> 16));
        if (pad < 2)
            out.push_back(static_cast<std::uint8_t>(n >> 8));
        if (pad < 1)
            out.push_back(static_cast<std::uint8_t>(n));
    }
    return out;
}

} // namespace quillpane::base64
