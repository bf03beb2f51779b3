#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillpane {

// A 128-bit UUID. Written as 36 upper-case characters (8-4-4-4-12 hex digits with
// hyphens); read from that form in either letter case.
class Uuid
{
public:
    using Bytes = std::array<std::uint8_t, 16>;

    // The nil UUID (all zero).
    Uuid() = default;
    explicit Uuid(const Bytes &bytes)
        : m_bytes(bytes)
    {
    }

    // A random version 4 UUID from the system's random source.
    static Uuid random();
    // nullopt unless the text is exactly 36 characters in the grouped hex form.
    static std::optional<Uuid> parse(std::string_view text);

    std::string toString() const;
    const Bytes &bytes() const { return m_bytes; }

    auto operator<=>(const Uuid &) const = default;

private:
    Bytes m_bytes {};
};

} // namespace quillpane
