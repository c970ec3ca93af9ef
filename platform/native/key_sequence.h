// How many bytes of terminal input make up one key press. Keys such as arrows and function
// keys send an escape sequence of several bytes, and two keys typed together can arrive in
// one read, so the input is cut key by key rather than taken all at once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

struct KeyScan {
    std::size_t length = 0;  // bytes of the first key (0 only when there are no bytes)
    bool complete = false;   // false: the bytes so far may be the start of a longer key
};

// The first key in bytes[0..count). When complete is false, more bytes may still belong
// to the key; when none arrive soon, the key is the length bytes found so far.
KeyScan scanKey(const std::uint8_t* bytes, std::size_t count);

// Which authoring key the bytes of one whole key are (as cut by scanKey).
PlatformKey identifyKey(const std::uint8_t* bytes, std::size_t length);
