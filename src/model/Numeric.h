#pragma once

// Double -> integer conversions that never hit undefined behaviour: a plain cast of NaN,
// an infinity or an out-of-range double is UB in C++, and such values do reach us from
// JSON, scripts and arithmetic on them.

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace quillpane::numeric {

// Truncates toward zero and clamps to T's range; NaN gives 0.
template<std::integral T> constexpr T saturatingCast(double value) noexcept
{
    if (std::isnan(value))
        return 0;
    // Both bounds are powers of two (or zero), so they are exact as doubles.
    constexpr double lowest = static_cast<double>(std::numeric_limits<T>::min());
    constexpr double upperExclusive = static_cast<double>(std::numeric_limits<T>::max() / 2 + 1) * 2.0;
    if (value <= lowest)
        return std::numeric_limits<T>::min();
    if (value >= upperExclusive)
        return std::numeric_limits<T>::max();
    return static_cast<T>(value);
}

inline std::int64_t saturatingInt64(double value) noexcept
{
    return saturatingCast<std::int64_t>(value);
}

// a + b clamped to T's range instead of overflowing (undefined for signed types).
template<std::integral T> constexpr T saturatingAdd(T a, T b) noexcept
{
    T sum {};
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    if constexpr (std::is_signed_v<T>)
        return b < 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
    else
        return std::numeric_limits<T>::max();
}

} // namespace quillpane::numeric
