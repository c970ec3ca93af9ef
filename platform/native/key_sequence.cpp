// Cutting terminal input into key presses.
#include "platform/native/key_sequence.h"

namespace {

constexpr std::uint8_t kEscape = 0x1b;
constexpr std::uint8_t kControlSequenceIntroducer = '[';
constexpr std::uint8_t kSingleShiftThree = 'O';

bool isCsiFinal(std::uint8_t byte) {
    return byte >= 0x40 && byte <= 0x7e;
}
bool isCsiBody(std::uint8_t byte) {
    return byte >= 0x20 && byte <= 0x3f;  // parameters and intermediates
}

// Bytes of a UTF-8 character from its lead byte; 1 for ASCII and for stray bytes.
std::size_t utf8Length(std::uint8_t lead) {
    if (lead >= 0xc2 && lead <= 0xdf) return 2;
    if (lead >= 0xe0 && lead <= 0xef) return 3;
    if (lead >= 0xf0 && lead <= 0xf4) return 4;
    return 1;
}

// One character starting at bytes[0]: its continuation bytes are taken while they come.
KeyScan scanCharacter(const std::uint8_t* bytes, std::size_t count) {
    const std::size_t wanted = utf8Length(bytes[0]);
    std::size_t length = 1;
    while (length < wanted && length < count && (bytes[length] & 0xc0) == 0x80) ++length;
    const bool cutShort = length < wanted && length == count;
    return {length, !cutShort};
}

}  // namespace

KeyScan scanKey(const std::uint8_t* bytes, std::size_t count) {
    if (count == 0) return {0, false};
    if (bytes[0] != kEscape) return scanCharacter(bytes, count);
    if (count == 1) return {1, false};  // a lone Escape, or the start of a sequence

    const std::uint8_t second = bytes[1];
    if (second == kControlSequenceIntroducer) {
        for (std::size_t i = 2; i < count; ++i) {
            if (isCsiFinal(bytes[i])) return {i + 1, true};
            if (!isCsiBody(bytes[i])) return {i, true};  // broken off: keep what came
        }
        return {count, false};
    }
    if (second == kSingleShiftThree) {
        if (count == 2) return {2, false};
        return {3, true};
    }
    if (second == kEscape) return {1, true};  // Escape typed twice: two keys
    // Escape before a character: the terminal's way of sending Alt with that key.
    const KeyScan character = scanCharacter(bytes + 1, count - 1);
    return {character.length + 1, character.complete};
}

PlatformKey identifyKey(const std::uint8_t* bytes, std::size_t length) {
    if (length == 0) return PlatformKey::none;
    if (length == 1) {
        switch (bytes[0]) {
            case ' ':
                return PlatformKey::space;
            case 'r':
            case 'R':
                return PlatformKey::letterR;
            case 's':
            case 'S':
                return PlatformKey::letterS;
            case 'q':
            case 'Q':
                return PlatformKey::letterQ;
            case ',':
                return PlatformKey::comma;
            case '.':
                return PlatformKey::period;
            case kEscape:
                return PlatformKey::escape;
            default:
                return PlatformKey::other;
        }
    }
    // The arrows: ESC [ C, ESC O C, or ESC [ 1 ; m C with a modifier held (D for left).
    const bool sequence = bytes[0] == kEscape &&
                          (bytes[1] == kControlSequenceIntroducer || bytes[1] == kSingleShiftThree);
    if (sequence && length >= 3 && bytes[length - 1] == 'C') return PlatformKey::rightArrow;
    if (sequence && length >= 3 && bytes[length - 1] == 'D') return PlatformKey::leftArrow;
    return PlatformKey::other;
}
