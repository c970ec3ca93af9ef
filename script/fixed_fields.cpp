/*
 * Folds a field's characters left to right in wrapping 16-bit arithmetic, "012" giving 0, 1, 12,
 * then reports it.
 */
#include "script/fixed_fields.h"

#include "common/wrap.h"
#include "script/script_observer.h"

std::int16_t readDigitField(const char (&line)[kLineBufferSize], int column, int width) {
    std::int16_t value = 0;
    for (int place = 0; place < width; ++place) {
        value = add16(mul16(value, 10), digitValue(line[column + place]));
    }
    noteScriptField(column, width, value);
    return value;
}
