// Fixed-width decimal fields of script lines: each character counts as its code minus the
// code of '0', times its place value. Nothing is checked, so a space or a sign inside a
// field gives a meaningless number rather than an error; scripts write leading zeros.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// The value of the width characters at columns column..column + width - 1 of line,
// characters taken as unsigned bytes, wrapped to 16 bits. The columns must lie inside
// the buffer; a field past the end of the line reads whatever the buffer holds there.
std::int16_t readDigitField(const char (&line)[kLineBufferSize], int column, int width);

// One character as a digit: its code minus the code of '0'.
inline std::int16_t digitValue(char character) {
    return static_cast<std::int16_t>(static_cast<unsigned char>(character) - '0');
}
