// Fixed-width arithmetic with two's-complement wrap-around. Signed overflow is undefined
// in C++, so every sum and product that may wrap is computed in unsigned arithmetic and
// converted back; the conversion to a narrower signed type is modular since C++20.
#pragma once

#include <cstdint>

inline constexpr std::int16_t to16(std::int32_t value) {
    return static_cast<std::int16_t>(value);
}

inline constexpr std::int16_t add16(std::int16_t a, std::int16_t b) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(a) + static_cast<std::uint16_t>(b));
}

inline constexpr std::int16_t sub16(std::int16_t a, std::int16_t b) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(a) - static_cast<std::uint16_t>(b));
}

inline constexpr std::int16_t mul16(std::int16_t a, std::int16_t b) {
    return static_cast<std::int16_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

inline constexpr std::int16_t neg16(std::int16_t a) {
    return static_cast<std::int16_t>(0u - static_cast<std::uint16_t>(a));
}

inline constexpr std::int32_t add32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

inline constexpr std::int32_t sub32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

inline constexpr std::int32_t mul32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// Arithmetic shift left of a 32-bit value, wrapping: the bits shifted out are lost.
inline constexpr std::int32_t shl32(std::int32_t a, int bits) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) << bits);
}

// Arithmetic shift right (C++20 defines >> on negative values as arithmetic).
inline constexpr std::int32_t sar32(std::int32_t a, int bits) {
    return a >> bits;
}

// Division truncating toward zero; the one quotient that overflows (INT32_MIN / -1)
// wraps to INT32_MIN as the 386's result would have to be taken modulo 2^32.
inline constexpr std::int32_t div32(std::int32_t a, std::int32_t b) {
    if (b == -1) return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(a));
    return a / b;
}
