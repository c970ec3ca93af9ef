// Palette ramps: a p line fills a range of entries with colours running evenly from a
// start colour to an end colour, in single-precision steps.
#include <cstdint>

#include "common/wrap.h"
#include "script/fixed_fields.h"
#include "script/script.h"
#include "script/script_observer.h"

namespace {

constexpr int kEntryWidth = 3;
constexpr int kFirstEntryColumn = 1;
constexpr int kLastEntryColumn = 5;
constexpr int kColourWidth = 2;
constexpr int kChannels = 3;
// Start and end columns of red, green and blue.
constexpr int kChannelStartColumn[kChannels] = {10, 16, 22};
constexpr int kChannelEndColumn[kChannels] = {13, 19, 25};

}  // namespace

void applyPaletteRamp(const char (&line)[kLineBufferSize], Palette& palette) {
    const std::int16_t first = readDigitField(line, kFirstEntryColumn, kEntryWidth);
    const std::int16_t last = readDigitField(line, kLastEntryColumn, kEntryWidth);
    const std::int16_t span = sub16(last, first);
    noteScriptEvent(ScriptEventKind::paletteRamp, last, 0, first);

    float value[kChannels];
    float step[kChannels];
    for (int channel = 0; channel < kChannels; ++channel) {
        const std::int16_t start = readDigitField(line, kChannelStartColumn[channel], kColourWidth);
        const std::int16_t end = readDigitField(line, kChannelEndColumn[channel], kColourWidth);
        value[channel] = static_cast<float>(start);
        // A span of 0 covers one entry, which takes the start colour: no step is needed.
        step[channel] = span == 0 ? 0.0f
                                  : static_cast<float>(static_cast<double>(sub16(end, start)) /
                                                       static_cast<double>(span));
    }

    std::int16_t* const entries[kChannels] = {palette.red, palette.green, palette.blue};
    // Counted in 32 bits so that a last entry of 32767 ends the loop; the values that i
    // takes are those of the 16-bit count. The running values stay far inside the range
    // of an int: at most 5,583 steps of at most 2,805 lie between any start and entry 255.
    for (std::int32_t i = first; i <= last; ++i) {
        if (i >= 0 && i < kPaletteEntries) {
            for (int channel = 0; channel < kChannels; ++channel) {
                entries[channel][i] = to16(static_cast<std::int32_t>(value[channel]));
            }
        }
        for (int channel = 0; channel < kChannels; ++channel) value[channel] += step[channel];
    }
}
